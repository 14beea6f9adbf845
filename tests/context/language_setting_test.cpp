/*
 * Checks how the language setting is normalised on its way in and out of a KvStore. loadLanguage
 * and saveLanguage both return the language that takes effect, and the store then holds that same
 * value, so a later start reads a normalised one. Unsupported values end up as "zh_CN".
 */
#include "context/language_setting.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "temp_dir.h"

namespace kt::context {
namespace {

namespace fs = std::filesystem;

class LanguageSettingTest : public ::testing::Test {
 protected:
  fs::path file() const { return dir_ / "kv.db"; }

  testing::TempDir dir_;
};

TEST_F(LanguageSettingTest, LoadingNormalisesWhatIsStored) {
  struct Case {
    std::optional<std::string> stored;
    const char* active;
  };
  const Case cases[] = {
      {std::nullopt, "zh_CN"}, {"zh_CN", "zh_CN"}, {"en_US", "en_US"}, {"en", "en_US"},
      {"zh", "zh_CN"},         {"de_DE", "zh_CN"}, {"", "zh_CN"},      {"EN_US", "zh_CN"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // One database per case, so the nullopt case meets a store where the key was never written.
    KvStore store(dir_ / ("case" + std::to_string(n++) + ".db"));
    if (c.stored) store.set(kLanguageSettingKey, *c.stored);
    EXPECT_EQ(loadLanguage(store), c.active) << c.stored.value_or("(none)");
    // Loading also writes: a stored "de_DE" is replaced by "zh_CN".
    EXPECT_EQ(store.get(kLanguageSettingKey), c.active) << c.stored.value_or("(none)");
  }
}

TEST_F(LanguageSettingTest, TheChoiceSurvivesARestart) {
  {
    KvStore store(file());
    EXPECT_EQ(loadLanguage(store), "zh_CN");
    EXPECT_EQ(saveLanguage(store, "en"), "en_US");
  }
  {
    KvStore store(file());
    EXPECT_EQ(store.get(kLanguageSettingKey), "en_US");
    EXPECT_EQ(loadLanguage(store), "en_US");
    EXPECT_EQ(saveLanguage(store, "fr_FR"), "zh_CN");
  }
  KvStore store(file());
  EXPECT_EQ(loadLanguage(store), "zh_CN");
}

}  // namespace
}  // namespace kt::context
