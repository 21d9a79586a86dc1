// The two settings Windows keeps rather than the program: the shortcut
// arrows (HKCR\lnkfile) and the autostart entry (the Run key). Whatever is
// stored, whatever Windows refuses, the check marks, `--status`, the exit
// code and the stored settings say what the registry holds.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ProgramEntry.h"
#include "app/SingleInstance.h"
#include "app/Startup.h"
#include "app/Unit1.h"
#include "autostart/ostrelinAutostart.h"
#include "components/application.h"
#include "desktop/NewDesktop.h"
#include "platform/sim/sim_windows.h"
#include "tests/support/running_program.h"
#include "tests/support/sim_test.h"
#include "tests/support/tray_clicks.h"

namespace {

using win::Hwnd;

const char kSection[] = "HKCU\\Software\\Quillaro\\Nimbrel! 2000";
const char kRunKey[] = "HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kLnk[] = "HKCR\\lnkfile";

// The running program, with what it answers read line by line.
struct Running : support::RunningProgram {
  using RunningProgram::RunningProgram;

  // One line of `--status`, such as "arrows=on".
  std::string StatusOf(const std::string& name) {
    Send({"--status"});
    std::istringstream lines(answer);
    for (std::string line; std::getline(lines, line);)
      if (line.rfind(name + "=", 0) == 0) return line;
    return "no " + name + " in the status";
  }
  bool ArrowsValue() const { return sim.registry.Value(kLnk, "IsShortcut").has_value(); }
  bool RunValue() const { return sim.registry.Value(kRunKey, "Nimbrel!").has_value(); }
  // What the close stores, read back from the settings key.
  std::optional<std::string> StoredAfterClose(const char* value) {
    EXPECT_EQ(Send({"--close"}), cmdline::kAnswerDone);
    return sim.registry.String(kSection, value);
  }
};

std::string OnOff(bool on) { return on ? "on" : "off"; }

// ---- the arrows at start ----

// Windows shows the arrows while "IsShortcut" is there, which is how a fresh
// profile begins. A start never writes the value; the mark and `--status`
// read it, whatever a previous run stored.
TEST(RegistrySettings, TheArrowsStartAsTheRegistryHoldsThemWhateverIsStored) {
  for (const std::optional<std::string>& stored :
       {std::optional<std::string>(), std::optional<std::string>("True"),
        std::optional<std::string>("False")})
    for (const bool present : {true, false}) {
      SCOPED_TRACE("stored " + stored.value_or("nothing") + ", IsShortcut " +
                   (present ? "present" : "absent"));
      Running r([&](sim::SimWindows& sim) {
        sim.registry.CreateKey(kLnk);
        if (present) sim.registry.SetString(kLnk, "IsShortcut", "");
        if (stored) sim.registry.SetString(kSection, "ShowArrows1_Checked", *stored);
        sim.journal.Clear();
      });
      for (const char* call : {"RegSetValueExA", "RegDeleteValueA"})
        for (const std::string& line : r.sim.journal.Calls(call))
          EXPECT_EQ(line.find("IsShortcut"), std::string::npos) << "the start wrote " << line;
      EXPECT_EQ(r.sim.journal.Calls("SHChangeNotify").size(), 0u) << "nor rebuilt the icons";
      EXPECT_EQ(r.ArrowsValue(), present);
      EXPECT_EQ(r.form->ShowArrows1->Checked(), present);
      EXPECT_EQ(r.form->MD->ShowArrows(), present);
      EXPECT_EQ(r.StatusOf("arrows"), "arrows=" + OnOff(present));
      // The opposite really changes the registry, and the mark with it.
      EXPECT_EQ(r.Send({"--arrows", OnOff(!present)}), cmdline::kAnswerDone);
      EXPECT_EQ(r.ArrowsValue(), !present);
      EXPECT_EQ(r.form->ShowArrows1->Checked(), !present);
      EXPECT_EQ(r.StoredAfterClose("ShowArrows1_Checked"), present ? "False" : "True");
    }
}

// Another program (or the user in regedit) changes the value while the
// program runs: a command acts on what the registry holds, not on what the
// program last set.
TEST(RegistrySettings, ACommandActsWheneverTheRegistryDiffersFromWhatIsAsked) {
  struct Case {
    bool setByUs, changedBehind, asked, valueAfter;
  };
  const Case cases[] = {
      {true, false, true, true},    // the value our command wrote is gone
      {false, true, false, false},  // the value our command removed is back
      {true, true, true, true},     // same as held: nothing to do
      {false, false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("set ") + OnOff(c.setByUs) + (c.changedBehind ? ", changed" : "") +
                 ", asked " + OnOff(c.asked));
    Running r;
    r.Send({"--arrows", OnOff(c.setByUs)});
    if (c.changedBehind != c.setByUs) {
      if (c.changedBehind)
        r.sim.registry.SetString(kLnk, "IsShortcut", "");
      else
        r.sim.registry.DeleteKeyTree(kLnk);  // the value with its key
    }
    const bool differs = c.asked != r.ArrowsValue();
    r.sim.journal.Clear();
    EXPECT_EQ(r.Send({"--arrows", OnOff(c.asked)}), cmdline::kAnswerDone);
    EXPECT_EQ(r.ArrowsValue(), c.valueAfter);
    EXPECT_EQ(r.form->ShowArrows1->Checked(), c.valueAfter);
    // Only a real change writes and makes the shell rebuild its icons.
    EXPECT_EQ(r.sim.journal.Calls("SHChangeNotify").size(), differs ? 1u : 0u);
  }
}

// ---- a change Windows refuses ----

enum class Refusal { KeyLocked, WriteFails };

// Locks the key the change goes to (its DACL gives this user read access
// only), or lets it open and fails the write of the value itself.
void Refuse(sim::SimWindows& sim, const char* key, const char* value, Refusal how) {
  if (how == Refusal::KeyLocked) {
    sim.registry.DenyWrite(key);
    return;
  }
  const std::string named = std::string("\"") + value + "\"";
  sim.journal.Fail("RegSetValueExA", named);
  sim.journal.Fail("RegDeleteValueA", named);
}

TEST(RegistrySettings, ACommandWindowsRefusesExitsOneNamesTheKeyAndStoresNothing) {
  struct Case {
    std::vector<std::string> args;
    const char* key;
    const char* value;
    const char* said;  // what the message names
    const char* status;
    const char* stored;  // the setting's stored value, as its mark says
  };
  const Case cases[] = {
      {{"--arrows", "on"},
       kLnk,
       "IsShortcut",
       "Windows refused to show the arrows on shortcut icons: the value 'IsShortcut' under "
       "HKEY_CLASSES_ROOT\\lnkfile could not be written.",
       "arrows",
       "ShowArrows1_Checked"},
      {{"--arrows", "off"},
       kLnk,
       "IsShortcut",
       "Windows refused to hide the arrows on shortcut icons: the value 'IsShortcut' under "
       "HKEY_CLASSES_ROOT\\lnkfile could not be removed.",
       "arrows",
       "ShowArrows1_Checked"},
      {{"--autostart", "on"},
       kRunKey,
       "Nimbrel!",
       "Windows refused to turn autostart on: the value 'Nimbrel!' under "
       "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run could not be "
       "written.",
       "autostart",
       "OstrelinAutostart1_autostart"},
      {{"--autostart", "off"},
       kRunKey,
       "Nimbrel!",
       "Windows refused to turn autostart off: the value 'Nimbrel!' under "
       "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run could not be "
       "removed.",
       "autostart",
       "OstrelinAutostart1_autostart"},
  };
  for (const auto& c : cases)
    for (const Refusal how : {Refusal::KeyLocked, Refusal::WriteFails}) {
      const bool on = c.args[1] == "on";
      SCOPED_TRACE(c.args[0] + " " + c.args[1] +
                   (how == Refusal::KeyLocked ? ", key locked" : ", write fails"));
      // The value is there before an "off", missing before an "on".
      Running r([&](sim::SimWindows& sim) {
        sim.registry.CreateKey(c.key);
        if (!on)
          sim.registry.SetString(c.key, c.value, std::string("\"") + sim.system.modulePath + "\"");
      });
      Refuse(r.sim, c.key, c.value, how);
      const bool isArrows = c.args[0] == "--arrows";
      vcl::TMenuItem* item = isArrows ? r.form->ShowArrows1 : r.form->Enable;
      ASSERT_EQ(item->Checked(), !on) << "the mark starts as the registry holds";

      EXPECT_EQ(r.Send(c.args), cmdline::kAnswerRefused);
      EXPECT_EQ(r.answer, std::string(c.said) + "\n");
      EXPECT_TRUE(r.sim.windows.MessageBoxes().empty()) << "no box in the running copy";
      EXPECT_EQ(r.sim.registry.Value(c.key, c.value).has_value(), !on);
      EXPECT_EQ(item->Checked(), !on);
      EXPECT_EQ(r.StatusOf(c.status), std::string(c.status) + "=" + OnOff(!on));
      EXPECT_EQ(r.StoredAfterClose(c.stored), on ? "False" : "True");
    }
}

// The asker's side: exit code 1 and the message on standard error.
TEST(RegistrySettings, TheRefusalReachesTheAskersStandardError) {
  Running r([](sim::SimWindows& sim) {
    sim.registry.CreateKey(kRunKey);
    sim.registry.DenyWrite(kRunKey);
  });
  // A second start of the program, as the command line makes one.
  r.sim.system.mutexesOfOthers.insert(instance::kMutexName);
  EXPECT_EQ(RunProgram({"--autostart", "on"}), kExitNotCarriedOut);
  EXPECT_EQ(r.sim.system.stdErr,
            "Nimbrel.exe: Windows refused to turn autostart on: the value 'Nimbrel!' under "
            "HKEY_CURRENT_USER\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run could not be "
            "written.\n");
  EXPECT_FALSE(r.RunValue());
  EXPECT_FALSE(r.form->Enable->Checked());
}

// In the menu the refusal stays as quiet as it was (a locked key) or is the
// registry layer's error box (a failed write); either way the mark then says
// what the registry holds, and the close stores that.
TEST(RegistrySettings, AMenuCommandWindowsRefusesLeavesTheMarkAsTheRegistryHoldsIt) {
  struct Case {
    const char* caption;
    const char* key;
    const char* value;
    const char* stored;
  };
  const Case cases[] = {
      {"Show arrows", kLnk, "IsShortcut", "ShowArrows1_Checked"},
      {"Enabled", kRunKey, "Nimbrel!", "OstrelinAutostart1_autostart"},
  };
  for (const auto& c : cases)
    for (const Refusal how : {Refusal::KeyLocked, Refusal::WriteFails}) {
      SCOPED_TRACE(std::string(c.caption) +
                   (how == Refusal::KeyLocked ? ", key locked" : ", write fails"));
      // An administrator already: no question to offer.
      Running r([&](sim::SimWindows& sim) {
        sim.system.tokenInformation[win::kTokenElevation] = 1;
        sim.registry.CreateKey(c.key);
      });
      Refuse(r.sim, c.key, c.value, how);
      vcl::TMenuItem* item =
          std::string(c.caption) == "Enabled" ? r.form->Enable : r.form->ShowArrows1;
      r.Choose(c.caption);
      std::vector<std::string> boxes;
      for (const auto& b : r.sim.windows.MessageBoxes()) boxes.push_back(b.text);
      EXPECT_EQ(boxes, how == Refusal::KeyLocked
                           ? std::vector<std::string>{}
                           : std::vector<std::string>{"Failed to set data for '" +
                                                      std::string(c.value) + "'."});
      EXPECT_FALSE(r.sim.registry.Value(c.key, c.value));
      EXPECT_FALSE(item->Checked());
      EXPECT_EQ(r.StoredAfterClose(c.stored), "False");
    }
}

// Another program (an installer, a tweak tool, the user in regedit) changes
// the arrows or the entry while the program runs: the menu opened next shows
// what the registry holds, and its click asks for the opposite of that.
TEST(RegistrySettings, TheMenuShowsWhatAnotherProgramChangedSinceTheLastLook) {
  const struct {
    const char* caption;
    bool present;
  } cases[] = {
      {"Show arrows", false}, {"Show arrows", true}, {"Enabled", true}, {"Enabled", false}};
  for (const auto& c : cases) {
    const bool arrows = std::string(c.caption) == "Show arrows";
    SCOPED_TRACE(std::string(c.caption) + (c.present ? ": added behind" : ": removed behind"));
    Running r;
    // The opposite of what will be changed behind the program's back.
    r.Send({arrows ? "--arrows" : "--autostart", OnOff(!c.present)});
    if (arrows && c.present) r.sim.registry.SetString(kLnk, "IsShortcut", "");
    if (arrows && !c.present) r.sim.registry.DeleteKeyTree(kLnk);
    if (!arrows && c.present)
      r.sim.registry.SetString(kRunKey, "Nimbrel!", "\"C:\\Tools\\Nimbrel.exe\"");
    if (!arrows && !c.present) r.sim.registry.DeleteKeyTree(kRunKey);
    std::optional<bool> shownChecked;
    r.sim.menus.onTrackPopupMenu = [&](win::Handle menu, Hwnd) {
      std::function<void(win::Handle)> look = [&](win::Handle m) {
        for (const auto& e : r.sim.menus.MenuOf(m).items) {
          if (e.submenu) look(e.submenu);
          if (e.text == c.caption) shownChecked = (e.flags & win::kMfChecked) != 0;
        }
      };
      look(menu);
      return 0;
    };
    support::PostRightClick(r.sim, *r.form->CoolTrayIcon1);
    r.sim.windows.PumpMessages();
    ASSERT_TRUE(shownChecked) << "no item \"" << c.caption << "\" in the menu";
    EXPECT_EQ(*shownChecked, c.present);
    // The click undoes the other program's change.
    r.Choose(c.caption);
    EXPECT_EQ(arrows ? r.ArrowsValue() : r.RunValue(), !c.present);
  }
}

// A Run key this user may read but not write (a policy): the entry in it is
// there, and `--status` and the mark say so.
TEST(RegistrySettings, AnEntryInARunKeyThatRefusesWritesIsStillSeen) {
  Running r([](sim::SimWindows& sim) {
    sim.registry.SetString(kRunKey, "Nimbrel!", "\"C:\\Tools\\Nimbrel.exe\"");
    sim.registry.DenyWrite(kRunKey);
  });
  EXPECT_TRUE(r.form->Enable->Checked());
  EXPECT_EQ(r.StatusOf("autostart"), "autostart=on");
  EXPECT_EQ(r.Send({"--autostart", "off"}), cmdline::kAnswerRefused);
  EXPECT_TRUE(r.RunValue());
  EXPECT_EQ(r.StoredAfterClose("OstrelinAutostart1_autostart"), "True");
}

// ---- the setup's logon start ----

// What packaging/Nimbrel.nsi's section for /AUTOSTART writes under HKCU,
// with the script's defines and $INSTDIR put in: key, value name, data.
struct SetupWrite {
  std::string key, name, data;
};

std::vector<SetupWrite> SetupAutostartWrites(const std::string& instdir) {
  std::ifstream in(std::string(NIMBREL_SOURCE_DIR) + "/packaging/Nimbrel.nsi");
  EXPECT_TRUE(in) << "no packaging/Nimbrel.nsi";
  std::map<std::string, std::string> defines = {{"INSTDIR", instdir}};
  auto expand = [&defines](std::string text) {
    for (bool again = true; again;) {
      again = false;
      for (const auto& [name, value] : defines)
        for (const std::string& ref : {"${" + name + "}", "$" + name})
          for (std::size_t at; (at = text.find(ref)) != std::string::npos; again = true)
            text.replace(at, ref.size(), value);
    }
    return text;
  };
  // The words of a line: "quoted", 'quoted' or bare.
  auto words = [](const std::string& line) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < line.size();) {
      if (line[i] == ' ' || line[i] == '\t') {
        ++i;
      } else if (line[i] == '"' || line[i] == '\'') {
        const std::size_t end = line.find(line[i], i + 1);
        out.push_back(line.substr(i + 1, end - i - 1));
        i = end == std::string::npos ? line.size() : end + 1;
      } else {
        const std::size_t end = line.find_first_of(" \t", i);
        out.push_back(line.substr(i, end - i));
        i = end == std::string::npos ? line.size() : end;
      }
    }
    return out;
  };
  std::vector<SetupWrite> writes;
  bool inSection = false;
  for (std::string line; std::getline(in, line);) {
    const std::vector<std::string> w = words(line);
    if (w.empty() || w[0][0] == ';') continue;
    if (w[0] == "!define" && w.size() >= 3) defines[w[1]] = w[2];
    if (w[0] == "Section") inSection = w.back() == "SecAutostart";
    if (w[0] == "SectionEnd") inSection = false;
    if (inSection && w[0] == "WriteRegStr" && w.size() == 5 && w[1] == "HKCU")
      writes.push_back({"HKCU\\" + expand(w[2]), expand(w[3]), expand(w[4])});
  }
  return writes;
}

// Setup's /AUTOSTART over a profile whose stored settings say "no logon
// start" (an earlier run closed with Enabled unticked), and over one that
// never ran the program: its next start keeps the entry, ticks "Enabled",
// says so in `--status`, and its close stores it.
TEST(RegistrySettings, SetupsLogonStartIsKeptByTheProgramsNextStart) {
  const std::string instdir = "C:\\Users\\u\\AppData\\Local\\Programs\\Nimbrel";
  const std::string exe = instdir + "\\Nimbrel.exe";
  const std::vector<SetupWrite> writes = SetupAutostartWrites(instdir);
  bool writesRun = false;
  for (const SetupWrite& w : writes)
    writesRun |= w.key == "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Run" &&
                 w.name == "Nimbrel!" && w.data == "\"" + exe + "\"";
  ASSERT_TRUE(writesRun) << "the setup's /AUTOSTART writes no Run value";
  for (const bool ranBefore : {true, false}) {
    SCOPED_TRACE(ranBefore ? "stored autostart off" : "a profile that never ran the program");
    Running r([&](sim::SimWindows& sim) {
      sim.system.modulePath = exe;
      if (ranBefore) {
        sim.registry.SetString(kSection, "OstrelinAutostart1_autostart", "False");
        sim.registry.SetString(kSection, "Enable_Checked", "False");
      }
      for (const SetupWrite& w : writes) sim.registry.SetString(w.key, w.name, w.data);
    });
    EXPECT_EQ(r.sim.registry.String(kRunKey, "Nimbrel!"), "\"" + exe + "\"");
    EXPECT_TRUE(r.form->Enable->Checked());
    EXPECT_EQ(r.StatusOf("autostart"), "autostart=on");
    EXPECT_EQ(r.StoredAfterClose("OstrelinAutostart1_autostart"), "True");
    EXPECT_EQ(r.sim.registry.String(kSection, "Enable_Checked"), "True");
    EXPECT_TRUE(r.RunValue());
  }
}

}  // namespace
