// Text arguments and joined strings: what a call into Windows is handed, and
// that a join gives what the chain of + it replaced gave.
#include <gtest/gtest.h>

#include <string>

#include "platform/text.h"

namespace {

TEST(Text, JoinsLiteralsStringsAndTemporariesInOrder) {
  const std::string owned = "owned";
  auto made = [] { return std::string("made"); };
  struct Case {
    std::string joined, expected;
  };
  const Case cases[] = {
      {win::Cat({}), ""},
      {win::Cat({""}), ""},
      {win::Cat({"a", "", "b"}), "ab"},
      {win::Cat({owned, " and ", made(), "!"}), "owned and made!"},
      {win::Cat({std::string(300, 'x'), "y"}), std::string(300, 'x') + "y"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.joined, c.expected);
}

TEST(Text, AppendKeepsWhatWasThereAndReturnsTheSameString) {
  std::string text = "head";
  EXPECT_EQ(&win::Append(text, {"-", std::string("tail")}), &text);
  EXPECT_EQ(text, "head-tail");
  win::Append(text, {});
  EXPECT_EQ(text, "head-tail");
}

TEST(Text, OptionalTextTellsNullFromEmpty) {
  const std::optional<std::string> none, empty = std::string();
  const win::OptText cases[] = {std::nullopt, none};
  for (const win::OptText& t : cases) {
    EXPECT_FALSE(t.has_value());
    EXPECT_EQ(t.get(), nullptr);
    EXPECT_EQ(t.opt(), std::nullopt);
  }
  // Like a Text, an OptText only points at its string: it lives no longer
  // than the call it is an argument of.
  const std::string alsoEmpty;
  const win::OptText given[] = {"", empty, alsoEmpty};
  for (const win::OptText& t : given) {
    ASSERT_TRUE(t.has_value());
    EXPECT_STREQ(t.get(), "");
  }
  EXPECT_EQ(win::OptText("FolderView").opt(), std::optional<std::string>("FolderView"));
}

}  // namespace
