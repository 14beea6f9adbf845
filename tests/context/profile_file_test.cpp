// The profile file and the name rules, on their own.
#include "context/profile_file.h"

#include <gtest/gtest.h>

namespace kt::context {
namespace {

// Only the name is set, so the outcome of the naming tests cannot depend on other parts of a
// profile.
Profile named(std::string name) {
  Profile profile;
  profile.name = std::move(name);
  return profile;
}

// The order given here matters, since the rename rules are told which profile is meant by its
// position in this list.
std::vector<Profile> profilesNamed(std::initializer_list<const char*> names) {
  std::vector<Profile> list;
  for (const char* n : names) list.push_back(named(n));
  return list;
}

TEST(ProfileFile, ExportKeepsTheStoredMemberOrderWithoutWhitespace) {
  // The members are deliberately out of alphabetical order ("zeta" before "alpha"), and the text
  // has spaces and line breaks, so sorting or copying the input would both show in the result.
  Json profile = Json::parse(R"({"name":"Game", "active":true,
    "mouseKeys":[{"index":0,"keyValue":0,"keyName":"leftButton","lang":"102","type":32,"code1":1,"code2":0,"code3":0}],
    "defaultConfig":{"report_rate":3,"dpi_index":2,"zeta":1,"alpha":2}})");
  // The profile passes through the typed Profile on the way, so that type has to carry the member
  // order and members such as "zeta" along.
  EXPECT_EQ(
      exportProfileText("KT508WX", profile.get<Profile>()),
      R"({"deviceModel":"KT508WX","profileData":{"name":"Game","active":true,"mouseKeys":[{"index":0,"keyValue":0,)"
      R"("keyName":"leftButton","lang":"102","type":32,"code1":1,"code2":0,"code3":0}],)"
      R"("defaultConfig":{"report_rate":3,"dpi_index":2,"zeta":1,"alpha":2}}})");
  // Names keep their characters as UTF-8.
  EXPECT_NE(exportProfileText("KT508WX", named("游戏 \"x\"")).find(R"("游戏 \"x\"")"), std::string::npos);
}

TEST(ProfileFile, ReadingOutsideTextNeverTrustsItsShape) {
  // Near neighbours get different answers. A profileData of 0 or false counts as a missing part,
  // while [1] or "text" is present but unreadable. An empty deviceModel is missing, while the
  // number 7 is another product's.
  struct Case {
    // A std::string with its own length, because one row carries a NUL in the middle that a C
    // string would end at.
    std::string text;
    ImportProblem problem;
  } cases[] = {
      {"", ImportProblem::Empty},
      {"not json", ImportProblem::NotJson},
      {R"({"deviceModel":"KT508WX","profileData":{"name":"a"})", ImportProblem::NotJson},
      {"\xff\xfe{}", ImportProblem::NotJson},
      {R"({"deviceModel":"KT508WX","profileData":{"name":"\udc00"}})", ImportProblem::NotJson},
      {std::string(200000, '[') + std::string(200000, ']'), ImportProblem::NotJson},
      // Whatever follows the value makes the file unreadable, a NUL included.
      {std::string(R"({"deviceModel":"KT508WX","profileData":{"name":"a"}})") + '\0' + "garbage",
       ImportProblem::NotJson},
      {R"({"deviceModel":"KT508WX","profileData":{"name":"a"}} [])", ImportProblem::NotJson},
      {"{}", ImportProblem::MissingParts},
      {"[1,2]", ImportProblem::MissingParts},
      {"null", ImportProblem::MissingParts},
      {"12", ImportProblem::MissingParts},
      {R"({"profileData":{"name":"a"}})", ImportProblem::MissingParts},
      {R"({"deviceModel":"","profileData":{"name":"a"}})", ImportProblem::MissingParts},
      {R"({"deviceModel":"KT508WX","profileData":0})", ImportProblem::MissingParts},
      {R"({"deviceModel":"KT508WX","profileData":false})", ImportProblem::MissingParts},
      {R"({"deviceModel":"KT508WX USB DONGLE","profileData":{"name":"a"}})", ImportProblem::OtherProduct},
      {R"({"deviceModel":7,"profileData":{"name":"a"}})", ImportProblem::OtherProduct},
      {R"({"deviceModel":"KT508WX","profileData":[1]})", ImportProblem::Unreadable},
      {R"({"deviceModel":"KT508WX","profileData":"text"})", ImportProblem::Unreadable},
      {R"({"deviceModel":"KT508WX","profileData":{"active":true}})", ImportProblem::Unreadable},
      {R"({"deviceModel":"KT508WX","profileData":{"name":5}})", ImportProblem::Unreadable},
      // Imported names follow the rule of every profile name.
      {R"({"deviceModel":"KT508WX","profileData":{"name":")" + std::string(10000, 'n') + R"("}})",
       ImportProblem::NameRefused},
      {R"({"deviceModel":"KT508WX","profileData":{"name":""}})", ImportProblem::NameRefused},
      {R"({"deviceModel":"KT508WX","profileData":{"name":"a\u0000b"}})", ImportProblem::NameRefused},
      {R"({"deviceModel":"KT508WX","profileData":{"name":"\u202eevil"}})", ImportProblem::NameRefused},
      {R"({"deviceModel":"KT508WX","profileData":{"name":"a/b 游戏"}})", ImportProblem::None},
      {R"({"deviceModel":"KT508WX","profileData":{"name":"a"}})", ImportProblem::None},
      {R"({"deviceModel":"KT508WX","profileData":{"name":"a","defaultConfig":{"dpi1_value":1e999}}})",
       ImportProblem::NotJson},
      // Brackets inside strings do not count as nesting.
      {R"({"deviceModel":"KT508WX","profileData":{"name":"a","note":")" + std::string(1000, '[') + R"("}})",
       ImportProblem::None},
  };
  for (const auto& c : cases) {
    auto read = readProfileFile(c.text, "KT508WX");
    // Some texts are very long, one of them 400000 brackets, so a failure prints only the first 80
    // bytes.
    EXPECT_EQ(read.problem, c.problem) << c.text.substr(0, 80);
    // A caller that sees None may use the name without testing for its presence.
    if (c.problem == ImportProblem::None) { EXPECT_TRUE(read.profileData.name); }
  }
}

TEST(ProfileFile, ImportedNamesTakeTheFirstFreeNumber) {
  // The last name is exactly 20 characters: 19 letters and one ideograph of three bytes. Appending
  // "(1)" takes three places, so 17 characters remain, A to Q; counting bytes would give a
  // different cut.
  auto list = profilesNamed({"onboardConfig", "Game", "Game(1)", "Work(1)", "ABCDEFGHIJKLMNOPQRS界"});
  EXPECT_EQ(freeProfileName("Game", list), "Game(2)");
  // The number stays within the 20 characters a name may have.
  EXPECT_EQ(freeProfileName("ABCDEFGHIJKLMNOPQRS界", list), "ABCDEFGHIJKLMNOPQ(1)");
  // A name that is free stays as it is, even though "Work(1)" is taken.
  EXPECT_EQ(freeProfileName("Work", list), "Work");
  EXPECT_EQ(freeProfileName("onboardConfig", list), "onboardConfig(1)");
}

// Separators, control characters and the characters Windows forbids each become an underscore, and
// a reserved device name gets one in front. Dots survive next to other text, as in ".._x", but a
// name of dots alone is replaced dot by dot.
TEST(ProfileFile, ExportFileNamesNeverNameAPathOrAReservedDevice) {
  struct Case {
    // The device check ignores case, the extension and blanks before it, so "com9 .txt" is caught,
    // while "Console" only begins like "con" and passes. "COM9 " needs no prefix, because its
    // trailing blank has already become an underscore.
    std::string display, file;
  } cases[] = {
      {"Game", "Game.json"},
      {"a/b", "a_b.json"},
      {"..\\..\\etc", ".._.._etc.json"},
      {"../x", ".._x.json"},
      {"..", "__.json"},
      {".", "_.json"},
      {"", "_.json"},
      {"a:b*c?d\"e<f>g|h", "a_b_c_d_e_f_g_h.json"},
      {"tab\there\nnl", "tab_here_nl.json"},
      {"con", "_con.json"},
      {"LPT1.txt", "_LPT1.txt.json"},
      {"COM9 ", "COM9_.json"},
      {"com9 .txt", "_com9 .txt.json"},
      {"Console", "Console.json"},
      {"板载配置", "板载配置.json"},
  };
  for (const auto& c : cases) EXPECT_EQ(profileFileName(c.display), c.file) << c.display;

  // Over-long names are cut on a character boundary.
  std::string longName;
  // 300 characters of three bytes each make 900 bytes, far beyond the limit checked below.
  for (int i = 0; i < 300; ++i) longName += "界";
  auto name = profileFileName(longName);
  // 205 is 200 bytes for the name and five for ".json".
  EXPECT_LE(name.size(), 205u);
  EXPECT_EQ(name.substr(name.size() - 5), ".json");
  // Every character takes three bytes, so a remainder would mean that one was split. Cutting at
  // exactly 200 bytes would do that; 198 bytes, or 66 characters, would not.
  EXPECT_EQ((name.size() - 5) % 3, 0u);
}

TEST(ProfileNames, CreateRulesInOrder) {
  auto list = profilesNamed({"onboardConfig", "Game"});
  // The limit lies between 20 and 21 characters. Blanks alone count as empty, the ideographic
  // space included. Names are compared with case, so "game" may stand beside "Game".
  struct Case {
    // The right-to-left row is written as two literals because a hex escape takes in every hex
    // digit after it, and the "e" of "evil" would be read as part of \xae.
    std::string name;
    NameProblem problem;
  } cases[] = {
      {"", NameProblem::Empty},
      {"   ", NameProblem::Empty},
      {"\xe3\x80\x80", NameProblem::Empty},  // ideographic space
      {std::string(21, 'x'), NameProblem::Length},
      {std::string(20, 'x'), NameProblem::None},
      {" a/b", NameProblem::SpecialChars},
      {"a\x01", NameProblem::SpecialChars},
      {"why?", NameProblem::SpecialChars},
      {"a\x7f", NameProblem::SpecialChars},
      {"\xe2\x80\xae"
       "evil",
       NameProblem::SpecialChars},  // right-to-left override
      {"Game", NameProblem::SameName},
      {"game", NameProblem::None},
      {"游戏配置", NameProblem::None},
  };
  for (const auto& c : cases) EXPECT_EQ(createNameProblem(c.name, list), c.problem) << c.name;
  // Length counts UTF-16 units: ten characters outside the basic plane are twenty.
  std::string emoji;
  // Each emoji is four bytes in UTF-8 and a surrogate pair in UTF-16, so ten of them are 40 bytes
  // but 20 units, just within the limit; one more letter makes 21.
  for (int i = 0; i < 10; ++i) emoji += "\xf0\x9f\x98\x80";
  EXPECT_EQ(utf16Length(emoji), 20u);
  EXPECT_EQ(createNameProblem(emoji, list), NameProblem::None);
  EXPECT_EQ(createNameProblem(emoji + "a", list), NameProblem::Length);
}

// The 1 passed to each call is the position of "Game", the profile being renamed. That entry is
// left out of the same-name check, so keeping its name is no conflict.
TEST(ProfileNames, RenameRulesAllowAnyCharacterButControlsAndDirectionOverrides) {
  auto list = profilesNamed({"onboardConfig", "Game", "Work"});
  EXPECT_EQ(renameNameProblem("a/b", 1, list), NameProblem::None);
  // The explicit length keeps the NUL and the "b"; without it the string would end after "a" and
  // the test would check a harmless name.
  EXPECT_EQ(renameNameProblem(std::string("a\0b", 3), 1, list), NameProblem::SpecialChars);
  EXPECT_EQ(renameNameProblem("a\tb", 1, list), NameProblem::SpecialChars);
  EXPECT_EQ(renameNameProblem("\xe2\x81\xa6x", 1, list), NameProblem::SpecialChars);  // left-to-right isolate
  EXPECT_EQ(renameNameProblem("Game", 1, list), NameProblem::None);                   // its own name
  EXPECT_EQ(renameNameProblem("Work", 1, list), NameProblem::SameName);
  // Renaming differs from creating here: an empty name is reported as Length, not Empty, and a
  // name of blanks alone is accepted.
  EXPECT_EQ(renameNameProblem("", 1, list), NameProblem::Length);
  EXPECT_EQ(renameNameProblem("   ", 1, list), NameProblem::None);
  EXPECT_EQ(renameNameProblem(std::string(21, 'x'), 1, list), NameProblem::Length);
}

}  // namespace
}  // namespace kt::context
