// TNewDesktop's shortcut arrows: the "IsShortcut" value under HKCR\lnkfile,
// written or removed only where it differs from what is asked, and the shell
// told to rebuild its icons.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "desktop/NewDesktop.h"
#include "platform/sim/sim_windows.h"
#include "tests/support/sim_test.h"
#include "components/registry.h"

using namespace win;

namespace {

// The simulated registry's helpers take the root and the key as one path, while the journal shows
// them as two arguments, as in kCreate.
const char kLnk[] = "HKCR\\lnkfile";
// Compared as whole text, so a change of the access mask or of any argument the component passes
// breaks the tests that use it.
const char kCreate[] = "RegCreateKeyExA(HKEY_CLASSES_ROOT, \"lnkfile\", 0, 0xF003F)";
const char kNotify[] = "SHChangeNotify(0x8000000, 0x2000, NULL, NULL)";

class ShortcutArrowsTest : public support::SimTest {
 protected:
  // The handle the last successful RegCreateKeyExA gave, as the journal shows keys.
  std::string LastKey() const {
    // The search runs backwards to find the latest handle. A successful result reads "0 " and then
    // the key, so dropping two characters leaves the key; a refused create has another prefix and
    // is passed over.
    for (auto it = sim.journal.Lines().rbegin(); it != sim.journal.Lines().rend(); ++it)
      if (it->name == "RegCreateKeyExA" && it->result.rfind("0 ", 0) == 0)
        return it->result.substr(2);
    return "none";
  }
  // The calls that change the registry or tell the shell, in order.
  std::vector<std::string> Changes() const {
    // Opens, queries and closes are left out, so these lists do not depend on how often the
    // component reads the registry.
    std::vector<std::string> out;
    for (const auto& line : sim.journal.Lines())
      if (line.name == "RegCreateKeyExA" || line.name == "RegSetValueExA" ||
          line.name == "RegDeleteValueA" || line.name == "SHChangeNotify")
        out.push_back(line.Text());
    return out;
  }
  bool Present() const { return sim.registry.Value(kLnk, "IsShortcut").has_value(); }
};

TEST_F(ShortcutArrowsTest, OnlyAChangeOfWhatTheRegistryHoldsTouchesItAndTheShell) {
  sim.registry.CreateKey(kLnk);
  TNewDesktop md(nullptr);
  // Clearing after construction keeps whatever the constructor called out of the lists compared
  // below.
  sim.journal.Clear();

  md.SetShowArrows(true);
  // The handle is part of the expected text and is known only after the call, so it is taken from
  // the journal first.
  const std::string k1 = LastKey();
  EXPECT_EQ(Changes(), (std::vector<std::string>{
                           kCreate, "RegSetValueExA(" + k1 + ", \"IsShortcut\", 1, \"\", 1)",
                           kNotify}));
  auto v = sim.registry.Value(kLnk, "IsShortcut");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->type, kRegSz);
  // The value is an empty string stored with its terminating zero, hence one byte of data and the
  // length 1 in the journal.
  EXPECT_EQ(v->data, std::string(1, '\0'));
  EXPECT_TRUE(md.ShowArrows());

  sim.journal.Clear();
  md.SetShowArrows(true);
  // The published property must compare with the registry just as the direct setter does; 1 stands
  // for true.
  md.FindProperty("ShowArrows")->setOrdinal(1);
  EXPECT_TRUE(Changes().empty());

  md.SetShowArrows(false);
  const std::string k2 = LastKey();
  EXPECT_EQ(Changes(), (std::vector<std::string>{
                           kCreate, "RegDeleteValueA(" + k2 + ", \"IsShortcut\")", kNotify}));
  EXPECT_FALSE(Present());
  EXPECT_FALSE(md.ShowArrows());

  sim.journal.Clear();
  md.FindProperty("ShowArrows")->setOrdinal(0);
  EXPECT_TRUE(Changes().empty());
  EXPECT_EQ(sim.registry.OpenKeyCount(), 0);
}

// What the registry holds decides, not what the component set last: a
// fresh profile holds the value, and another program may change it.
TEST_F(ShortcutArrowsTest, TheRegistryDecidesWhatAChangeIs) {
  struct Case {
    const char* what;
    // An absent value is std::nullopt. An empty string is a value that exists, and existence alone
    // makes ShowArrows true.
    std::optional<std::string> before;  // the value's text; empty: absent
    bool asked;
    bool writes;
  };
  // A row writes exactly when the presence of the value differs from what is asked: "old" with
  // true asked is present already, so its text stays.
  const Case cases[] = {
      {"false with the value there (a fresh profile)", std::string(""), false, true},
      {"true with the value there, whatever its text", std::string("old"), true, false},
      {"true with the value missing", std::nullopt, true, true},
      {"false with the value missing", std::nullopt, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row gets its own simulated Windows, so no value is carried over from the row before.
    // The component is declared after it and is therefore destroyed first.
    support::ScopedSim local;
    local.registry.CreateKey(kLnk);
    if (c.before) local.registry.SetString(kLnk, "IsShortcut", *c.before);
    TNewDesktop md(nullptr);
    EXPECT_EQ(md.ShowArrows(), c.before.has_value()) << "read back after construction";
    local.journal.Clear();
    md.SetShowArrows(c.asked);
    // Removal is counted by the same call as writing, because the component opens the key through
    // RegCreateKeyExA in both cases.
    EXPECT_EQ(local.journal.Calls("RegCreateKeyExA").size(), c.writes ? 1u : 0u);
    EXPECT_EQ(local.journal.Calls("SHChangeNotify").size(), c.writes ? 1u : 0u);
    EXPECT_EQ(local.registry.Value(kLnk, "IsShortcut").has_value(), c.asked);
    EXPECT_EQ(md.ShowArrows(), c.asked);
  }
}

TEST_F(ShortcutArrowsTest, TheValueIsReadWithReadAccessOnly) {
  sim.registry.SetString(kLnk, "IsShortcut", "");
  sim.registry.DenyWrite(kLnk);
  TNewDesktop md(nullptr);
  sim.journal.Clear();
  EXPECT_TRUE(md.ShowArrows()) << "a key this user may not write still shows its value";
  // The exact list also fixes the number of opens: one for one read of ShowArrows.
  EXPECT_EQ(sim.journal.Calls("RegOpenKeyExA"),
            std::vector<std::string>{"RegOpenKeyExA(HKEY_CLASSES_ROOT, \"lnkfile\", 0, 0x20019)"});
}

TEST_F(ShortcutArrowsTest, MissingLnkfileKeyIsCreatedThenTheValue) {
  ASSERT_FALSE(sim.registry.KeyExists(kLnk));
  TNewDesktop md(nullptr);
  md.SetShowArrows(true);
  EXPECT_EQ(sim.registry.ValueNames(kLnk), std::vector<std::string>{"IsShortcut"});
  EXPECT_EQ(sim.journal.Calls("RegCreateKeyExA"), std::vector<std::string>{kCreate});
}

// Windows refuses: nothing changes, nothing is said, and the component
// says what the registry still holds; the shell has nothing to rebuild.
TEST_F(ShortcutArrowsTest, AnUnwritableClassesRootChangesNothingAndSaysSoThroughShowArrows) {
  sim.registry.SetString(kLnk, "IsShortcut", "");
  sim.registry.DenyWrite("HKCR");
  TNewDesktop md(nullptr);
  sim.journal.Clear();

  EXPECT_NO_THROW(md.SetShowArrows(false));
  EXPECT_TRUE(md.ShowArrows());
  // A refused call is still journalled, so the attempted create appears, with no delete and no
  // notification after it.
  EXPECT_EQ(Changes(), std::vector<std::string>{kCreate});
  EXPECT_TRUE(Present()) << "the registry must stay as it was";
  EXPECT_EQ(sim.registry.OpenKeyCount(), 0);
}

TEST_F(ShortcutArrowsTest, UnwritableRootWithoutLnkfileCreatesNothing) {
  sim.registry.DenyWrite("HKCR");
  TNewDesktop md(nullptr);
  md.SetShowArrows(true);
  EXPECT_FALSE(sim.registry.KeyExists(kLnk));
  EXPECT_FALSE(md.ShowArrows());
  EXPECT_TRUE(sim.journal.Calls("SHChangeNotify").empty());
}

TEST_F(ShortcutArrowsTest, FailedWriteRaisesClosesTheKeyAndSkipsTheRebuild) {
  sim.registry.CreateKey(kLnk);
  // The rule hits one call whose arguments contain the value's name, and it outlasts the Clear
  // below. The second attempt in this test therefore goes through.
  sim.journal.Fail("RegSetValueExA", "\"IsShortcut\"", kErrorAccessDenied, 1);
  TNewDesktop md(nullptr);
  sim.journal.Clear();
  try {
    md.SetShowArrows(true);
    FAIL() << "the failed write must reach the caller";
  } catch (const vcl::ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'IsShortcut'");
  }
  EXPECT_FALSE(md.ShowArrows()) << "nothing was written";
  EXPECT_TRUE(sim.journal.Calls("SHChangeNotify").empty());
  EXPECT_EQ(sim.registry.OpenKeyCount(), 0);
  // The registry still differs from what was asked: the next call tries again.
  md.SetShowArrows(true);
  EXPECT_TRUE(Present());
  // The journal was not cleared between the two attempts, so a count of one covers both and
  // belongs to the second.
  EXPECT_EQ(sim.journal.Calls("SHChangeNotify").size(), 1u);
}

TEST_F(ShortcutArrowsTest, RebuildIconsIsOneNotificationOnItsOwn) {
  TNewDesktop md(nullptr);
  sim.journal.Clear();
  md.RebuildIcons();
  // Texts holds the whole journal, so even a read of the registry would fail this.
  EXPECT_EQ(sim.journal.Texts(), std::vector<std::string>{kNotify});
  EXPECT_FALSE(sim.registry.KeyExists(kLnk));
}

}  // namespace
