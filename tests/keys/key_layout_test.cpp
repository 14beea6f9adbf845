// The US layout, which every build has (the Windows build has no layout files and only it).
#include <gtest/gtest.h>

#include "keys/key_layout.h"

namespace kt::keys {
namespace {

// Uses the built-in layout without naming a file, so the test holds where no layout files exist.
TEST(UsLayoutTest, LabelsAndTypesTheUsKeys) {
  const auto us = KeyLayout::us();
  EXPECT_EQ(us->labelOf(4), "A");
  EXPECT_EQ(us->labelOf(28), "Y");
  EXPECT_EQ(us->labelOf(30), "1");
  EXPECT_EQ(us->labelOf(56), "/");
  EXPECT_FALSE(us->labelOf(44)) << "the space bar keeps its name";
  // Space types as code 44 although it has no label, so typing must not depend on labelOf. "/" and
  // "?" share code 56 and differ only in Shift.
  EXPECT_EQ(us->typingOf("a A!/ ?"), (std::vector<Keystroke>{{4, false, false},
                                                             {44, false, false},
                                                             {4, true, false},
                                                             {30, true, false},
                                                             {56, false, false},
                                                             {44, false, false},
                                                             {56, true, false}}));
  // The us layout has no dead keys to build "é" from, so it is refused.
  EXPECT_THROW(us->typingOf("é"), UntypeableCharacter);
  EXPECT_EQ(offeredLayouts().front(), "us");
}

}  // namespace
}  // namespace kt::keys
