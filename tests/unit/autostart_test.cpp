// TOstrelinAutostart: the program's Run and RunOnce values, read and written
// through the registry, renamed and moved between the user and the machine.
#include <gtest/gtest.h>

#include <memory>

#include "autostart/ostrelinAutostart.h"
#include "platform/sim/sim_windows.h"
#include "tests/support/sim_test.h"
#include "components/application.h"
#include "components/registry.h"

using namespace win;

namespace {

// An entry can stand in any of four places: Run or RunOnce, each under the user (HKCU) or the
// machine (HKLM). autostart stands for Run and StartNextLogon for RunOnce, while Global picks the
// root.
const std::string kCuRun = "HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string kCuRunOnce = "HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const std::string kLmRun = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const std::string kLmRunOnce = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
// The same path as the journal prints it: in quotes and without the root, which appears there as
// an argument of its own.
const char kRunPath[] = "\"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\"";

// The first update in a process is special: it writes or removes according to whether the Run
// entry exists, not according to the value it was given. Tests of ordinary behaviour therefore
// call SpendFirstUpdate before anything else, and tests of the special case leave it out.
class AutostartTest : public support::SimTest {
 protected:
  // Gives every test an unspent first update, whatever ran earlier in the same process.
  void SetUp() override { TOstrelinAutostart::ResetFirstUpdate(); }

  // Built from the module path at the time of the call, so a test that changes the path gets the
  // new text.
  std::string Quoted() const { return "\"" + sim.system.modulePath + "\""; }

  // Uses up the process's first update without touching any entry.
  void SpendFirstUpdate() {
    // Without a name the component reaches no entry, yet the update still counts as the first.
    // Clearing the journal at the end keeps these preparations out of what the test compares.
    TOstrelinAutostart nameless(nullptr);
    nameless.SetAppName("");
    nameless.SetAutostart(false);
    sim.journal.Clear();
  }

  // The component as the program names it, with an empty journal.
  std::unique_ptr<TOstrelinAutostart> Named(const std::string& name = "Nimbrel!") {
    // The component starts under a default name, so setting the name is already a rename. Its
    // journal lines are cleared so that tests see just their own calls.
    auto a = std::make_unique<TOstrelinAutostart>(nullptr);
    a->SetAppName(name);
    sim.journal.Clear();
    return a;
  }

  // Each value written or removed, as "<root> <key> set|delete <name>".
  std::vector<std::string> Updates() const {
    // Lists attempts, not successes: a RegSetValueExA that fails appears like any other. Reads
    // leave no trace, because they open their key with RegOpenKeyExA, which is not looked at here.
    std::vector<std::string> out;
    // Holds the key most recently opened for writing. Set and delete calls show only a key handle,
    // so they are credited to this key, which works because each key is closed before the next is
    // opened.
    std::string where = "?";
    for (const auto& c : sim.journal.Lines()) {
      const auto q1 = c.args.find('"');
      const auto q2 = c.args.find('"', q1 + 1);
      // Takes the text between the first two quotes: the key path for RegCreateKeyExA and the
      // value name for the other two. A line without quotes gives an empty text.
      const std::string quoted = q1 == std::string::npos ? "" : c.args.substr(q1 + 1, q2 - q1 - 1);
      if (c.name == "RegCreateKeyExA") {
        // The root stands before the first comma. With HKEY_CURRENT_USER and a path ending in \Run
        // the result is "HKCU Run".
        const std::string root = c.args.substr(0, c.args.find(','));
        where = (root == "HKEY_CURRENT_USER"    ? "HKCU "
                 : root == "HKEY_LOCAL_MACHINE" ? "HKLM "
                                                : "? ") +
                quoted.substr(quoted.rfind('\\') + 1);
      } else if (c.name == "RegSetValueExA") {
        out.push_back(where + " set " + quoted);
      } else if (c.name == "RegDeleteValueA") {
        out.push_back(where + " delete " + quoted);
      }
    }
    return out;
  }
};

// Turns the outcome into text so that one comparison covers both the throwing and its message. An
// exception of another type is not caught and fails the test.
template <typename F>
std::string ErrorOf(F f) {
  try {
    f();
  } catch (const vcl::ERegistryException& e) {
    return e.what();
  }
  return "no error";
}

TEST_F(AutostartTest, CreatedWithTheApplicationTitleAndNoRegistryAccess) {
  {
    // The inner scope destroys the application object before the next block, which needs a process
    // without one.
    vcl::TApplication app;
    app.SetTitle("Nimbrel! 2000");
    TOstrelinAutostart a(nullptr);
    EXPECT_EQ(a.appName(), "Nimbrel! 2000#Autostart");
    EXPECT_FALSE(a.Global());
  }
  {
    TOstrelinAutostart a(nullptr);
    EXPECT_EQ(a.appName(), "#Autostart") << "no application object: empty title";
  }
  EXPECT_TRUE(sim.journal.Lines().empty())
      << "construction and destruction leave the registry alone";

  TOstrelinAutostart a(nullptr);
  // Form loading reaches the properties by name, so both the names and the kinds are part of the
  // contract with the form resource.
  for (const char* name : {"autostart", "StartNextLogon", "Global"}) {
    ASSERT_NE(a.FindProperty(name), nullptr) << name;
    EXPECT_EQ(a.FindProperty(name)->kind, vcl::TPropKind::Boolean) << name;
  }
  ASSERT_NE(a.FindProperty("appName"), nullptr);
  EXPECT_EQ(a.FindProperty("appName")->kind, vcl::TPropKind::String);
}

// The form resource's values, in its order, at program start.
TEST_F(AutostartTest, LoadingRefreshesAnExistingRunEntryAndNeverCreatesOne) {
  for (bool present : {true, false}) {
    SCOPED_TRACE(present ? "Run entry present" : "Run entry absent");
    // Each pass gets a simulated Windows of its own, and the flag is reset with it, since the
    // first pass has used up the first update.
    support::ScopedSim world;
    TOstrelinAutostart::ResetFirstUpdate();
    if (present)
      world.registry.SetString(kCuRun, "Nimbrel!", "\"D:\\old place\\Nimbrel.exe\"");
    else
      world.registry.CreateKey(kCuRun);
    // An entry in RunOnce is present in both passes, so its removal does not depend on what Run
    // holds.
    world.registry.SetString(kCuRunOnce, "Nimbrel!", "\"D:\\old place\\Nimbrel.exe\"");

    vcl::TApplication app;
    app.SetTitle("Nimbrel! 2000");
    TOstrelinAutostart a(nullptr);
    // The name has to come first. Set later, the updates would look for entries under the default
    // name made from the title.
    a.FindProperty("appName")->setString("Nimbrel!");
    // This False is the process's first update. With a Run entry present it rewrites the entry, so
    // a program that was moved is started from its new place; with none present it writes nothing.
    a.FindProperty("autostart")->setOrdinal(0);
    a.FindProperty("StartNextLogon")->setOrdinal(0);
    a.FindProperty("Global")->setOrdinal(0);

    if (present) {
      EXPECT_EQ(world.registry.String(kCuRun, "Nimbrel!"), "\"" + world.system.modulePath + "\"")
          << "the stored False rewrites the entry with the current path";
      // The property reads the registry, so it answers 1 although 0 was just set.
      EXPECT_EQ(a.FindProperty("autostart")->getOrdinal(), 1);
    } else {
      EXPECT_FALSE(world.registry.Value(kCuRun, "Nimbrel!"));
      EXPECT_TRUE(world.journal.Calls("RegSetValueExA").empty());
    }
    EXPECT_FALSE(world.registry.Value(kCuRunOnce, "Nimbrel!"))
        << "StartNextLogon False is ordinary";
    EXPECT_FALSE(a.Global());
    EXPECT_EQ(world.registry.OpenKeyCount(), 0);

    // From now on False means False.
    a.SetAutostart(false);
    EXPECT_FALSE(world.registry.Value(kCuRun, "Nimbrel!"));
  }
}

TEST_F(AutostartTest, FirstUpdateFollowsTheRunEntryWhateverKeyItIsFor) {
  auto a = Named();
  // The decision comes from the Run key even though the RunOnce key is the one being updated. That
  // key is still opened for writing, which creates it, but no value appears.
  a->SetStartNextLogon(true);  // first update: Run is absent, so nothing is written
  EXPECT_FALSE(sim.registry.Value(kCuRunOnce, "Nimbrel!"));
  EXPECT_TRUE(sim.registry.KeyExists(kCuRunOnce));
  // The identical call, now as the second update, does what it says.
  a->SetStartNextLogon(true);
  EXPECT_EQ(sim.registry.String(kCuRunOnce, "Nimbrel!"), Quoted());

  // The flag belongs to the process, not to an instance.
  sim.registry.SetString(kCuRun, "Nimbrel!", "x");
  // A new component without a reset: if the flag were kept per instance, this False would rewrite
  // the entry instead of removing it.
  auto b = Named();
  b->SetAutostart(false);
  EXPECT_FALSE(sim.registry.Value(kCuRun, "Nimbrel!"));
}

TEST_F(AutostartTest, FirstUpdateWithRunPresentWritesEvenWhenAskedToRemove) {
  sim.registry.SetString(kCuRun, "Nimbrel!", "x");
  auto a = Named();
  // The mirror image of the test before: Run holds an entry, so even a request to remove becomes a
  // write, and it goes to RunOnce.
  a->SetStartNextLogon(false);
  EXPECT_EQ(sim.registry.String(kCuRunOnce, "Nimbrel!"), Quoted());
  EXPECT_EQ(sim.registry.String(kCuRun, "Nimbrel!"), "x") << "only the RunOnce key was written";
}

TEST_F(AutostartTest, EveryWriteStoresTheExactQuotedPath) {
  // Two such directories make a path of 3 + 300 + 1 + 300 + 12 = 616 characters, well beyond the
  // 260 of MAX_PATH. A fixed buffer of that size would cut it short.
  const std::string longDir(300, 'd');
  for (const std::string& path :
       {std::string("C:\\Program Files\\Nimbrel\\Nimbrel.exe"),
        std::string("C:\\Program Files\\\xC3\x9C"
                    "berwachung \xD0\x9F\xD1\x80\xD0\xBE\xD0\xB3\xD1\x80\\driver.exe"),
        "C:\\" + longDir + "\\" + longDir + "\\Nimbrel.exe"}) {
    SCOPED_TRACE(path.substr(0, 60));
    sim.journal.Clear();
    // The module path changes with each pass, so the entry of the pass before is removed along
    // with its key.
    sim.registry.DeleteKeyTree(kCuRun);
    sim.system.modulePath = path;
    SpendFirstUpdate();
    auto a = Named();
    // The same value is set twice on purpose. The second call must write again rather than skip
    // because the entry is already there.
    a->SetAutostart(true);
    a->SetAutostart(true);
    const auto sets = sim.journal.Calls("RegSetValueExA");
    ASSERT_EQ(sets.size(), 2u) << "the value is written on every write";
    const std::string quoted = "\"" + path + "\"";
    // The doubled quotes are the journal's own around those of the value. The size counts the
    // closing NUL: the 616-character path becomes 618 with quotes and 619 bytes stored.
    EXPECT_NE(sets[1].find(", \"Nimbrel!\", 1, \"" + quoted + "\", " +
                           std::to_string(quoted.size() + 1) + ")"),
              std::string::npos)
        << sets[1];
    auto v = sim.registry.Value(kCuRun, "Nimbrel!");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->type, kRegSz);
    // The NUL is part of the stored data, as a registry string needs it, so it is compared here as
    // well.
    EXPECT_EQ(v->data, quoted + '\0');
    EXPECT_TRUE(a->autostart());
  }
}

TEST_F(AutostartTest, WriteAndRemoveMakeTheExactCalls) {
  SpendFirstUpdate();
  auto a = Named();
  a->SetAutostart(true);
  ASSERT_GE(sim.journal.Lines().size(), 1u);
  // A successful open is logged as "0 " followed by the key handle, and dropping two characters
  // leaves the handle. Later lines must name this same key.
  const std::string k = sim.journal.Lines()[0].result.substr(2);
  // The key is opened with full access (0xF003F) and closed last. No query comes in between, so a
  // write does not first look at the old value.
  EXPECT_EQ(sim.journal.Texts(),
            (std::vector<std::string>{
                std::string("RegCreateKeyExA(HKEY_CURRENT_USER, ") + kRunPath + ", 0, 0xF003F)",
                "GetModuleFileNameA(NULL)",
                "RegSetValueExA(" + k + ", \"Nimbrel!\", 1, \"" + Quoted() + "\", " +
                    std::to_string(Quoted().size() + 1) + ")",
                "RegCloseKey(" + k + ")"}));
  sim.journal.Clear();
  a->SetAutostart(false);
  // The key is opened anew for each update, so the handle has to be read again.
  const std::string k2 = sim.journal.Lines()[0].result.substr(2);
  EXPECT_EQ(sim.journal.Texts(),
            (std::vector<std::string>{
                std::string("RegCreateKeyExA(HKEY_CURRENT_USER, ") + kRunPath + ", 0, 0xF003F)",
                "RegDeleteValueA(" + k2 + ", \"Nimbrel!\")", "RegCloseKey(" + k2 + ")"}));
  EXPECT_FALSE(sim.registry.Value(kCuRun, "Nimbrel!"));
}

TEST_F(AutostartTest, RemovingWithoutRunKeyCreatesItAndIsSilent) {
  SpendFirstUpdate();
  auto a = Named();
  EXPECT_NO_THROW(a->SetAutostart(false));
  EXPECT_TRUE(sim.registry.KeyExists(kCuRun));
  ASSERT_EQ(sim.journal.Calls("RegDeleteValueA").size(), 1u);
  EXPECT_EQ(sim.journal.Lines()[1].result, "2");
}

TEST_F(AutostartTest, ReadingWithoutRunKeyCreatesNothing) {
  auto a = Named();
  EXPECT_FALSE(a->autostart());
  // Reading asks for read access (0x20019) and opens without creating. The open fails on the
  // missing key, so there is no query and nothing to close.
  EXPECT_EQ(sim.journal.Texts(),
            std::vector<std::string>{std::string("RegOpenKeyExA(HKEY_CURRENT_USER, ") + kRunPath +
                                     ", 0, 0x20019)"});
  EXPECT_FALSE(sim.registry.KeyExists(kCuRun));
}

TEST_F(AutostartTest, AnyNonEmptyTextCountsAsPresentAndEmptyTextAsAbsent) {
  struct Case {
    const char* name;
    DWord type;
    std::string bytes;
    bool present;
  };
  // The lengths are given explicitly because a std::string made from a plain literal would stop at
  // the first NUL. Text ends at its first NUL, so the five bytes of the third case read as empty.
  // The content is otherwise not judged: another program's path still counts as present.
  const Case cases[] = {
      {"empty text", kRegSz, std::string(1, '\0'), false},
      {"no bytes at all", kRegSz, "", false},
      {"text ending at a leading NUL", kRegSz, std::string("\0abc\0", 5), false},
      {"another program's path", kRegSz, std::string("C:\\other.exe\0", 13), true},
      {"expandable text", kRegExpandSz, std::string("%WINDIR%\\x.exe\0", 15), true},
  };
  auto a = Named();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sim.registry.SetValue(kCuRun, "Nimbrel!", c.type, c.bytes);
    sim.registry.SetValue(kCuRunOnce, "Nimbrel!", c.type, c.bytes);
    EXPECT_EQ(a->autostart(), c.present);
    EXPECT_EQ(a->StartNextLogon(), c.present);
  }
  // Removing the key and creating it again leaves a key without the value, a different case from a
  // missing key.
  sim.registry.DeleteKeyTree(kCuRun);
  sim.registry.CreateKey(kCuRun);
  EXPECT_FALSE(a->autostart()) << "a missing value";
}

TEST_F(AutostartTest, WrongTypedValueRaisesAndEndsTheOperation) {
  // A number under the entry's name is neither present nor absent, so each operation that reads
  // the entry has to stop with an error.
  sim.registry.SetDword(kCuRun, "Nimbrel!", 1);
  auto a = Named();
  EXPECT_EQ(ErrorOf([&] { a->autostart(); }), "Invalid data type for 'Nimbrel!'");
  EXPECT_EQ(ErrorOf([&] { a->FindProperty("autostart")->getOrdinal(); }),
            "Invalid data type for 'Nimbrel!'");
  // The first update reads the Run entry too, so the write never happens.
  EXPECT_EQ(ErrorOf([&] { a->SetStartNextLogon(true); }), "Invalid data type for 'Nimbrel!'");
  // The Run entry is read before the target key is opened, so the failed update has not even
  // created RunOnce.
  EXPECT_FALSE(sim.registry.KeyExists(kCuRunOnce));
  // A rename stops before anything moves; the name stays.
  EXPECT_EQ(ErrorOf([&] { a->SetAppName("Other"); }), "Invalid data type for 'Nimbrel!'");
  // The old name must remain, as the entry is still stored under it.
  EXPECT_EQ(a->appName(), "Nimbrel!");
  // So does a move, and the flag stays.
  EXPECT_EQ(ErrorOf([&] { a->SetGlobal(true); }), "Invalid data type for 'Nimbrel!'");
  EXPECT_FALSE(a->Global());
  EXPECT_EQ(sim.registry.Value(kCuRun, "Nimbrel!")->type, kRegDword);
}

TEST_F(AutostartTest, FailedWriteRaisesTheRegistryLayersMessage) {
  SpendFirstUpdate();
  // The name is matched with its quotes, as the journal prints it.
  sim.journal.Fail("RegSetValueExA", "\"Nimbrel!\"");
  auto a = Named();
  EXPECT_EQ(ErrorOf([&] { a->SetAutostart(true); }), "Failed to set data for 'Nimbrel!'");
}

TEST_F(AutostartTest, EmptyNameTouchesNothing) {
  sim.registry.SetString(kCuRun, "", "x");
  SpendFirstUpdate();
  auto a = Named("");
  EXPECT_FALSE(a->autostart());
  a->SetAutostart(true);
  a->SetStartNextLogon(false);
  EXPECT_FALSE(a->StartNextLogon());
  // Reads answer False and writes do nothing when there is no name, and neither gets as far as
  // opening a key.
  EXPECT_TRUE(sim.journal.Lines().empty());
}

TEST_F(AutostartTest, RenameFoldsOnlyTheLettersAToZ) {
  struct Case {
    std::string from, to;
    bool renamed;
  };
  // The comparison works on bytes and folds ASCII letters only. The two forms of e-acute differ in
  // their second byte, A9 against 89, so they count as different names. The literals before "ber"
  // are split because a hex escape would otherwise swallow the letters b and e as further digits.
  const Case cases[] = {
      {"Nimbrel!", "NIMBREL!", false},
      {"Nimbrel!", "nimbrel!", false},
      {"Caf\xC3\xA9", "CAF\xC3\xA9", false},  // only a-z differ
      {"Caf\xC3\xA9", "CAF\xC3\x89", true},   // e-acute against E-acute
      {"\xC3\x9C"
       "ber",
       "\xC3\xBC"
       "ber",
       true},  // U-umlaut against u-umlaut
      {"Nimbrel!", "Nimbrel! ", true},
      {"Nimbrel!", "Nimbrel?", true},
  };
  SpendFirstUpdate();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.to);
    // Each case starts from a key that holds its old name alone, so the list of value names below
    // is complete.
    sim.registry.DeleteKeyTree(kCuRun);
    sim.registry.SetString(kCuRun, c.from, "x");
    auto a = Named(c.from);
    a->SetAppName(c.to);
    if (c.renamed) {
      EXPECT_EQ(a->appName(), c.to);
      EXPECT_EQ(sim.registry.ValueNames(kCuRun), std::vector<std::string>{c.to});
      // A rename does not copy the old text "x"; it writes the current program path under the new
      // name.
      EXPECT_EQ(sim.registry.String(kCuRun, c.to), Quoted());
    } else {
      EXPECT_EQ(a->appName(), c.from) << "the old letter case is kept";
      // A name that differs only in ASCII letter case is recognised before the registry is
      // touched.
      EXPECT_TRUE(sim.journal.Lines().empty());
      EXPECT_EQ(sim.registry.String(kCuRun, c.from), "x");
    }
  }
}

TEST_F(AutostartTest, RenameMovesEachPresentEntryRemovalsFirstInTheStatedOrder) {
  SpendFirstUpdate();
  for (const auto& key : {kCuRun, kLmRun, kCuRunOnce, kLmRunOnce})
    sim.registry.SetString(key, "Old", "x");
  auto a = Named("Old");
  a->SetAppName("New");
  // All removals precede all writes, and within each group the order is Run for user and machine,
  // then RunOnce for user and machine. A failing write therefore comes after the old entries are
  // gone.
  EXPECT_EQ(Updates(), (std::vector<std::string>{
                           "HKCU Run delete Old", "HKLM Run delete Old", "HKCU RunOnce delete Old",
                           "HKLM RunOnce delete Old", "HKCU Run set New", "HKLM Run set New",
                           "HKCU RunOnce set New", "HKLM RunOnce set New"}));
  for (const auto& key : {kCuRun, kLmRun, kCuRunOnce, kLmRunOnce}) {
    EXPECT_EQ(sim.registry.ValueNames(key), std::vector<std::string>{"New"}) << key;
    EXPECT_EQ(sim.registry.String(key, "New"), Quoted()) << key;
  }
}

TEST_F(AutostartTest, RenameLeavesAbsentEntriesAbsent) {
  SpendFirstUpdate();
  // Two of the four places hold a real entry. A rename must carry over these two and must not fill
  // the others.
  sim.registry.SetString(kLmRun, "Old", "x");
  sim.registry.SetString(kCuRunOnce, "Old", "x");
  sim.registry.SetString(kCuRun, "Old", "");  // empty text is no entry
  auto a = Named("Old");
  a->SetAppName("New");
  EXPECT_EQ(Updates(), (std::vector<std::string>{"HKLM Run delete Old", "HKCU RunOnce delete Old",
                                                 "HKLM Run set New", "HKCU RunOnce set New"}));
  EXPECT_FALSE(sim.registry.Value(kCuRun, "New"));
  EXPECT_TRUE(sim.registry.Value(kCuRun, "Old"))
      << "an entry not counted as present is not touched";
  // Presence is checked by reading, which creates no key, so looking for an entry there leaves no
  // trace.
  EXPECT_FALSE(sim.registry.KeyExists(kLmRunOnce));
}

TEST_F(AutostartTest, GlobalMovesBothEntriesToTheMachineAndBack) {
  SpendFirstUpdate();
  sim.registry.SetString(kCuRun, "Nimbrel!", "a");
  sim.registry.SetString(kCuRunOnce, "Nimbrel!", "b");
  // A subkey under the test key must not keep it from being removed.
  sim.registry.CreateKey("HKLM\\Software\\Ostrelin\\test\\left over");
  auto a = Named();

  a->SetGlobal(true);
  ASSERT_GE(sim.journal.Lines().size(), 3u);
  // Switching to the machine starts with a write test: a key is created under HKLM, closed and
  // deleted again. Its handle is cut from the first result to check the close.
  const std::string t = sim.journal.Lines()[0].result.substr(2);
  const auto texts = sim.journal.Texts();
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 3),
            (std::vector<std::string>{
                "RegCreateKeyExA(HKEY_LOCAL_MACHINE, \"Software\\Ostrelin\\test\\\", 0, 0xF003F)",
                "RegCloseKey(" + t + ")",
                "RegDeleteKeyA(HKEY_LOCAL_MACHINE, \"Software\\Ostrelin\\test\\\")"}));
  EXPECT_FALSE(sim.registry.KeyExists("HKLM\\Software\\Ostrelin\\test"));
  EXPECT_TRUE(sim.registry.KeyExists("HKLM\\Software\\Ostrelin")) << "only the test key goes";
  // Unlike a rename, a move writes the new entry before it deletes the old one, and finishes Run
  // before it begins RunOnce. A failure in between leaves an entry rather than none.
  EXPECT_EQ(Updates(), (std::vector<std::string>{
                           "HKLM Run set Nimbrel!", "HKCU Run delete Nimbrel!",
                           "HKLM RunOnce set Nimbrel!", "HKCU RunOnce delete Nimbrel!"}));
  EXPECT_TRUE(a->Global());
  EXPECT_EQ(sim.registry.String(kLmRun, "Nimbrel!"), Quoted());
  EXPECT_EQ(sim.registry.String(kLmRunOnce, "Nimbrel!"), Quoted());
  EXPECT_FALSE(sim.registry.Value(kCuRun, "Nimbrel!"));
  EXPECT_FALSE(sim.registry.Value(kCuRunOnce, "Nimbrel!"));
  EXPECT_TRUE(a->autostart() && a->StartNextLogon()) << "read from the machine now";

  sim.journal.Clear();
  // The way back goes through the same moves with the roots exchanged.
  a->SetGlobal(false);
  EXPECT_TRUE(sim.journal.Calls("RegDeleteKeyA").empty()) << "no write test on the way back";
  EXPECT_EQ(Updates(), (std::vector<std::string>{
                           "HKCU Run set Nimbrel!", "HKLM Run delete Nimbrel!",
                           "HKCU RunOnce set Nimbrel!", "HKLM RunOnce delete Nimbrel!"}));
  EXPECT_FALSE(a->Global());
  EXPECT_EQ(sim.registry.String(kCuRun, "Nimbrel!"), Quoted());
  EXPECT_FALSE(sim.registry.Value(kLmRun, "Nimbrel!"));
}

TEST_F(AutostartTest, GlobalWithoutMachineAccessStaysFalseAndTouchesNoEntry) {
  SpendFirstUpdate();
  sim.registry.SetString(kCuRun, "Nimbrel!", "a");
  sim.registry.DenyWrite("HKLM");
  auto a = Named();
  a->SetGlobal(true);
  EXPECT_FALSE(a->Global());
  // The refused creation is the whole journal. There is no key to close or delete, and the entries
  // are not even read.
  EXPECT_EQ(sim.journal.Texts(),
            std::vector<std::string>{
                "RegCreateKeyExA(HKEY_LOCAL_MACHINE, \"Software\\Ostrelin\\test\\\", 0, 0xF003F)"});
  EXPECT_EQ(sim.registry.String(kCuRun, "Nimbrel!"), "a");
}

TEST_F(AutostartTest, GlobalToTheValueItHoldsMovesNothing) {
  SpendFirstUpdate();
  sim.registry.SetString(kCuRun, "Nimbrel!", "a");
  auto a = Named();
  // The flag is False already and the target is the user's own root, so neither a test nor a move
  // is needed.
  a->SetGlobal(false);
  EXPECT_TRUE(sim.journal.Lines().empty());
  a->SetGlobal(true);
  sim.journal.Clear();
  // The write test comes ahead of the comparison with the present value, so asking again for True
  // costs a create and a delete but moves nothing.
  a->SetGlobal(true);
  EXPECT_EQ(sim.journal.Calls("RegCreateKeyExA").size(), 1u) << "the write test still runs";
  EXPECT_EQ(sim.journal.Calls("RegDeleteKeyA").size(), 1u);
  EXPECT_TRUE(Updates().empty());
}

TEST_F(AutostartTest, MoveKeepsTheSourceWhenTheDestinationCannotBeWritten) {
  SpendFirstUpdate();
  sim.registry.SetString(kCuRun, "Nimbrel!", "a");
  sim.registry.SetString(kCuRunOnce, "Nimbrel!", "b");
  // Only the Run key refuses writes. The write test uses another key and succeeds, so the failure
  // first shows in the middle of the move.
  sim.registry.DenyWrite(kLmRun);
  auto a = Named();
  a->SetGlobal(true);
  // The refused Run write raises nothing and does not hold up RunOnce; each entry is moved on its
  // own account.
  EXPECT_EQ(Updates(), (std::vector<std::string>{"HKLM RunOnce set Nimbrel!",
                                                 "HKCU RunOnce delete Nimbrel!"}));
  EXPECT_EQ(sim.registry.String(kCuRun, "Nimbrel!"), "a") << "the only Run entry must survive";
  EXPECT_FALSE(sim.registry.Value(kLmRun, "Nimbrel!"));
  EXPECT_EQ(sim.registry.String(kLmRunOnce, "Nimbrel!"), Quoted());
  // The flag changes although one entry stayed behind, so from here on autostart is read from the
  // machine, where there is no Run entry.
  EXPECT_TRUE(a->Global());
}

TEST_F(AutostartTest, MoveAsTheFirstUpdateKeepsAnEntryItDidNotWrite) {
  // The first update turns the RunOnce write into a removal (no Run entry);
  // the source must stay.
  sim.registry.SetString(kCuRunOnce, "Nimbrel!", "b");
  auto a = Named();
  // A move that deleted its source regardless would lose the entry here, since nothing arrived at
  // the destination.
  a->SetGlobal(true);
  EXPECT_EQ(sim.registry.String(kCuRunOnce, "Nimbrel!"), "b");
  EXPECT_FALSE(sim.registry.Value(kLmRunOnce, "Nimbrel!"));
}

// The Run entry's read takes only the two string types; any other type under
// the entry's name is an error, not an absent entry.
TEST_F(AutostartTest, TheEntryReadAcceptsOnlyTheTwoStringTypes) {
  struct Case {
    DWord type;
    std::string bytes;
    const char* outcome;
  } cases[] = {
      {kRegSz, std::string("\"C:\\x.exe\"\0", 11), "present"},
      {kRegExpandSz, std::string("%ProgramFiles%\\x.exe\0", 21), "present"},
      {kRegBinary, std::string("\x01\x02", 2), "Invalid data type for 'Nimbrel!'"},
      {7 /* REG_MULTI_SZ */, std::string("a\0b\0\0", 5), "Invalid data type for 'Nimbrel!'"},
      {kRegDword, std::string("\x01\0\0\0", 4), "Invalid data type for 'Nimbrel!'"},
  };
  SpendFirstUpdate();
  auto a = Named();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    sim.registry.SetValue(kCuRun, "Nimbrel!", c.type, c.bytes);
    std::string outcome;
    // The outcome and the error text go into one string, so that present, absent and failed are
    // compared alike and a wrong type cannot pass as absent.
    try {
      outcome = a->autostart() ? "present" : "absent";
    } catch (const vcl::ERegistryException& e) {
      outcome = e.what();
    }
    EXPECT_EQ(outcome, c.outcome);
  }
}

TEST_F(AutostartTest, AMoveAsTheFirstUpdateCarriesAnExistingRunEntryToTheMachine) {
  sim.registry.SetString(kCuRun, "Nimbrel!", "a");
  auto a = Named();
  // The move's first write is also the process's first update. The machine's Run key is still
  // empty, so judging presence there would turn the write into a removal; the entry under the user
  // has to decide.
  a->SetGlobal(true);
  EXPECT_EQ(Updates(),
            (std::vector<std::string>{"HKLM Run set Nimbrel!", "HKCU Run delete Nimbrel!"}));
  EXPECT_EQ(sim.registry.String(kLmRun, "Nimbrel!"), Quoted()) << "the entry was lost in the move";
  EXPECT_FALSE(sim.registry.Value(kCuRun, "Nimbrel!"));
  EXPECT_TRUE(a->Global());
  EXPECT_TRUE(a->autostart());
}

// The removals come first: a write that then fails loses the entry, and the
// error reaches the general error report.
TEST_F(AutostartTest, ARenameWhoseWriteFailsAfterTheRemovalsLosesTheEntryAndSaysSo) {
  SpendFirstUpdate();
  sim.registry.SetString(kCuRun, "Old", "x");
  sim.registry.SetString(kCuRunOnce, "Old", "y");
  auto a = Named("Old");
  // Writes under the new name fail, while the removals under the old one still succeed.
  sim.journal.Fail("RegSetValueExA", "\"New\"");
  // Created after the component, so its title plays no part in the entry names. It is needed for
  // Guard, which turns an escaping exception into a message box.
  vcl::TApplication app;
  app.SetTitle("Nimbrel! 2000");
  app.Guard([&] { a->SetAppName("New"); });
  // The first failing write throws, so the RunOnce write is not attempted. The failed Run write is
  // listed because Updates records calls, not results.
  EXPECT_EQ(Updates(), (std::vector<std::string>{"HKCU Run delete Old", "HKCU RunOnce delete Old",
                                                 "HKCU Run set New"}));
  EXPECT_FALSE(sim.registry.Value(kCuRun, "Old"));
  EXPECT_FALSE(sim.registry.Value(kCuRunOnce, "Old"));
  EXPECT_FALSE(sim.registry.Value(kCuRun, "New"));
  EXPECT_FALSE(sim.registry.Value(kCuRunOnce, "New"));
  // The component already goes by the new name when the write fails, so a later SetAutostart(true)
  // would create the entry under "New".
  EXPECT_EQ(a->appName(), "New");
  ASSERT_EQ(sim.windows.MessageBoxes().size(), 1u);
  EXPECT_EQ(sim.windows.MessageBoxes()[0].text, "Failed to set data for 'New'.");
  EXPECT_EQ(sim.windows.MessageBoxes()[0].caption, "Nimbrel! 2000");
}

}  // namespace
