// TNewDesktop's shortcut arrows: the "IsShortcut" value under HKCR\lnkfile,
// written or removed only on a change, and the shell told to rebuild icons.
#include <gtest/gtest.h>

#include "desktop/NewDesktop.h"
#include "platform/sim/sim_windows.h"
#include "tests/support/sim_test.h"
#include "components/registry.h"

using namespace win;

namespace {

const char kLnk[] = "HKCR\\lnkfile";
const char kCreate[] = "RegCreateKeyExA(HKEY_CLASSES_ROOT, \"lnkfile\", 0, 0xF003F)";
const char kNotify[] = "SHChangeNotify(0x8000000, 0x2000, NULL, NULL)";

class ShortcutArrowsTest : public support::SimTest {
 protected:
  // The handle the last successful RegCreateKeyExA gave, as the journal shows keys.
  std::string LastKey() const {
    for (auto it = sim.journal.Lines().rbegin(); it != sim.journal.Lines().rend(); ++it)
      if (it->name == "RegCreateKeyExA" && it->result.rfind("0 ", 0) == 0)
        return it->result.substr(2);
    return "none";
  }
};

TEST_F(ShortcutArrowsTest, OnlyAChangeTouchesTheRegistryAndTheShell) {
  sim.registry.CreateKey(kLnk);
  TNewDesktop md(nullptr);
  sim.journal.Clear();

  md.SetShowArrows(true);
  const std::string k1 = LastKey();
  EXPECT_EQ(
      sim.journal.Texts(),
      (std::vector<std::string>{kCreate, "RegSetValueExA(" + k1 + ", \"IsShortcut\", 1, \"\", 1)",
                                "RegCloseKey(" + k1 + ")", kNotify}));
  auto v = sim.registry.Value(kLnk, "IsShortcut");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->type, kRegSz);
  EXPECT_EQ(v->data, std::string(1, '\0'));

  sim.journal.Clear();
  md.SetShowArrows(true);
  md.FindProperty("ShowArrows")->setOrdinal(1);
  EXPECT_TRUE(sim.journal.Lines().empty());

  md.SetShowArrows(false);
  const std::string k2 = LastKey();
  EXPECT_EQ(sim.journal.Texts(),
            (std::vector<std::string>{kCreate, "RegDeleteValueA(" + k2 + ", \"IsShortcut\")",
                                      "RegCloseKey(" + k2 + ")", kNotify}));
  EXPECT_FALSE(sim.registry.Value(kLnk, "IsShortcut"));
  EXPECT_FALSE(md.ShowArrows());

  sim.journal.Clear();
  md.FindProperty("ShowArrows")->setOrdinal(0);
  EXPECT_TRUE(sim.journal.Lines().empty());
}

TEST_F(ShortcutArrowsTest, FalseAfterConstructionDoesNothingEvenWithTheValueThere) {
  sim.registry.SetString(kLnk, "IsShortcut", "");
  TNewDesktop md(nullptr);
  sim.journal.Clear();
  md.SetShowArrows(false);
  EXPECT_TRUE(sim.journal.Lines().empty());
  EXPECT_TRUE(sim.registry.Value(kLnk, "IsShortcut"));
}

TEST_F(ShortcutArrowsTest, TrueAfterConstructionWritesEvenWhenPresent) {
  sim.registry.SetValue(kLnk, "IsShortcut", kRegSz, std::string("old\0", 4));
  TNewDesktop md(nullptr);
  sim.journal.Clear();
  md.SetShowArrows(true);
  EXPECT_EQ(sim.journal.Calls("RegSetValueExA").size(), 1u);
  EXPECT_EQ(sim.registry.Value(kLnk, "IsShortcut")->data, std::string(1, '\0'));
  EXPECT_EQ(sim.journal.Calls("SHChangeNotify"), std::vector<std::string>{kNotify});
}

TEST_F(ShortcutArrowsTest, MissingLnkfileKeyIsCreatedThenTheValue) {
  ASSERT_FALSE(sim.registry.KeyExists(kLnk));
  TNewDesktop md(nullptr);
  md.SetShowArrows(true);
  EXPECT_EQ(sim.registry.ValueNames(kLnk), std::vector<std::string>{"IsShortcut"});
  EXPECT_EQ(sim.journal.Calls("RegCreateKeyExA"), std::vector<std::string>{kCreate});
}

TEST_F(ShortcutArrowsTest, RemovingAnAbsentValueIsSilentAndStillRebuilds) {
  sim.registry.CreateKey(kLnk);
  TNewDesktop md(nullptr);
  md.SetShowArrows(true);
  sim.registry.DeleteKeyTree(kLnk);
  sim.registry.CreateKey(kLnk);
  sim.journal.Clear();
  EXPECT_NO_THROW(md.SetShowArrows(false));
  ASSERT_EQ(sim.journal.Lines().size(), 4u);
  EXPECT_EQ(sim.journal.Lines()[1].name, "RegDeleteValueA");
  EXPECT_EQ(sim.journal.Lines()[1].result, "2");
  EXPECT_EQ(sim.journal.Lines()[3].Text(), kNotify);
}

TEST_F(ShortcutArrowsTest, UnwritableClassesRootChangesTheFlagOnlyAndRebuilds) {
  sim.registry.SetString(kLnk, "IsShortcut", "");
  sim.registry.DenyWrite("HKCR");
  TNewDesktop md(nullptr);
  sim.journal.Clear();

  EXPECT_NO_THROW(md.SetShowArrows(true));
  EXPECT_NO_THROW(md.SetShowArrows(false));
  EXPECT_FALSE(md.ShowArrows());
  EXPECT_EQ(sim.journal.Texts(), (std::vector<std::string>{kCreate, kNotify, kCreate, kNotify}));
  EXPECT_EQ(sim.journal.Lines()[0].result, "5");
  EXPECT_TRUE(sim.registry.Value(kLnk, "IsShortcut")) << "the registry must stay as it was";
}

TEST_F(ShortcutArrowsTest, UnwritableRootWithoutLnkfileCreatesNothing) {
  sim.registry.DenyWrite("HKCR");
  TNewDesktop md(nullptr);
  md.SetShowArrows(true);
  EXPECT_FALSE(sim.registry.KeyExists(kLnk));
  EXPECT_EQ(sim.journal.Calls("SHChangeNotify").size(), 1u);
}

TEST_F(ShortcutArrowsTest, FailedWriteRaisesClosesTheKeyAndSkipsTheRebuild) {
  sim.registry.CreateKey(kLnk);
  sim.journal.Fail("RegSetValueExA", "\"IsShortcut\"");
  TNewDesktop md(nullptr);
  sim.journal.Clear();
  try {
    md.SetShowArrows(true);
    FAIL() << "the failed write must reach the caller";
  } catch (const vcl::ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'IsShortcut'");
  }
  EXPECT_TRUE(md.ShowArrows()) << "the flag keeps the new value";
  EXPECT_TRUE(sim.journal.Calls("SHChangeNotify").empty());
  ASSERT_EQ(sim.journal.Calls("RegCloseKey").size(), 1u);
  EXPECT_EQ(sim.journal.Lines().back().name, "RegCloseKey");
  // With the flag already True, the same value again is no change.
  sim.journal.Clear();
  md.SetShowArrows(true);
  EXPECT_TRUE(sim.journal.Lines().empty());
}

TEST_F(ShortcutArrowsTest, RebuildIconsIsOneNotificationOnItsOwn) {
  TNewDesktop md(nullptr);
  sim.journal.Clear();
  md.RebuildIcons();
  EXPECT_EQ(sim.journal.Texts(), std::vector<std::string>{kNotify});
  EXPECT_FALSE(sim.registry.KeyExists(kLnk));
}

}  // namespace
