// Changes only an administrator may make: the shortcut arrows and the
// all-users Run entry. A refused write is reported as it always was, then the
// user is asked whether to make that one change as administrator; the copy
// started for it is the real one-shot command, run by the simulated Windows
// with an administrator's rights.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ElevatedChange.h"
#include "app/ProgramEntry.h"
#include "app/Startup.h"
#include "app/Unit1.h"
#include "autostart/ostrelinAutostart.h"
#include "components/application.h"
#include "desktop/NewDesktop.h"
#include "platform/sim/sim_windows.h"
#include "tests/support/sim_test.h"
#include "tests/support/tray_clicks.h"

namespace {

using cmdline::Change;
using win::Hwnd;

const char kLnk[] = "HKCR\\lnkfile";
const char kRunLm[] = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const char kModule[] = "C:\\Program Files\\Nimbrel\\Nimbrel.exe";
constexpr win::DWord kQuestion = win::kMbYesNo | win::kMbIconQuestion | win::kMbDefButton2;

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// ---- the command line ----

TEST(ElevatedChangeCommandLine, TheFourChangesAndTheirUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    std::optional<Change> change;  // empty: a usage error
  };
  const Case cases[] = {
      {{"--elevated-change", "arrows=on"}, Change::ArrowsOn},
      {{"--elevated-change", "arrows=off"}, Change::ArrowsOff},
      {{"--elevated-change", "autostart-all=on"}, Change::AutostartAllOn},
      {{"--elevated-change", "autostart-all=off"}, Change::AutostartAllOff},
      {{"--elevated-change"}, std::nullopt},
      {{"--elevated-change", "arrows"}, std::nullopt},
      {{"--elevated-change", "autostart=on"}, std::nullopt},
      {{"--elevated-change", "ARROWS=ON"}, std::nullopt},
      {{"--elevated-change", "arrows=on", "--hide", "clock"}, std::nullopt},
      {{"--elevated-change", "arrows=on", "arrows=off"}, std::nullopt},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    const auto parsed = cmdline::ParseElevatedChange(c.args);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->change, c.change);
    EXPECT_EQ(parsed->error.empty(), c.change.has_value());
    if (c.change) {
      EXPECT_EQ(cmdline::ChangeText(*c.change), c.args[1]);
    }
  }
}

TEST(ElevatedChangeCommandLine, IsNoCommandOfTheProgramNorOfTheUsageNorOfAHandOver) {
  EXPECT_FALSE(cmdline::ParseElevatedChange({}));
  EXPECT_FALSE(cmdline::ParseElevatedChange({"--hide", "clock", "--elevated-change", "arrows=on"}));
  // After another command it is just an unknown option.
  const cmdline::Parsed later =
      cmdline::Parse({"--hide", "clock", "--elevated-change", "arrows=on"});
  EXPECT_FALSE(later.ok());
  EXPECT_EQ(later.badWord, "--elevated-change");
  EXPECT_EQ(cmdline::UsageText().find("elevated"), std::string::npos);
  const std::string request = "Nimbrel! 2000 request 1\n--elevated-change arrows=on\n";
  EXPECT_FALSE(cmdline::DecodeRequest(cmdline::kRequestTag, request.data(), request.size()));
}

// ---- the one-shot copy ----

TEST(ElevatedChangeCopy, MakesExactlyItsChangeWithNoInstanceNoWindowNoIcon) {
  struct Case {
    const char* what;
    const char* key;
    const char* value;
    std::optional<std::string> before, after;  // the value's text; empty: absent
  };
  const std::string quoted = std::string("\"") + kModule + "\"";
  const Case cases[] = {
      {"arrows=on", kLnk, "IsShortcut", std::nullopt, ""},
      {"arrows=on", kLnk, "IsShortcut", "old", ""},
      {"arrows=off", kLnk, "IsShortcut", "", std::nullopt},
      {"arrows=off", kLnk, "IsShortcut", std::nullopt, std::nullopt},
      {"autostart-all=on", kRunLm, "Nimbrel!", std::nullopt, quoted},
      {"autostart-all=on", kRunLm, "Nimbrel!", "\"C:\\old\\Nimbrel.exe\"", quoted},
      {"autostart-all=off", kRunLm, "Nimbrel!", quoted, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " from " + (c.before ? "\"" + *c.before + "\"" : "absent"));
    support::ScopedSim sim;
    sim.windows.AddClassicShell();
    sim.registry.CreateKey(c.key);
    if (c.before) sim.registry.SetString(c.key, c.value, *c.before);
    sim.registry.SetString(kRunLm, "Other", "x");
    sim.registry.SetString("HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "Nimbrel!",
                           quoted);
    sim.journal.Clear();
    EXPECT_EQ(RunProgram({"--elevated-change", c.what}), kExitDone);
    EXPECT_EQ(sim.registry.String(c.key, c.value), c.after);
    if (c.after) {
      EXPECT_EQ(sim.registry.Value(c.key, c.value)->type, win::kRegSz);
    }
    // Nothing else: the other entries stay, the user's own entry too.
    EXPECT_EQ(sim.registry.String(kRunLm, "Other"), "x");
    EXPECT_EQ(
        sim.registry.String("HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "Nimbrel!"),
        quoted);
    EXPECT_TRUE(sim.journal.Calls("CreateMutexA").empty());
    EXPECT_TRUE(sim.journal.Calls("CreateWindowExA").empty());
    EXPECT_TRUE(sim.journal.Calls("Shell_NotifyIconA").empty());
    EXPECT_TRUE(sim.journal.Calls("SendCopyData").empty());
    EXPECT_TRUE(sim.journal.Calls("MessageBoxA").empty());
    EXPECT_EQ(sim.journal.Calls("SHChangeNotify").size(),
              std::string(c.what).rfind("arrows", 0) == 0 ? 1u : 0u);
  }
}

TEST(ElevatedChangeCopy, ARefusedChangeExitsOneAndBadInputTwo) {
  for (const char* what : {"arrows=on", "arrows=off", "autostart-all=on", "autostart-all=off"}) {
    SCOPED_TRACE(what);
    support::ScopedSim sim;
    const bool arrows = std::string(what).rfind("arrows", 0) == 0;
    const char* key = arrows ? kLnk : kRunLm;
    const char* value = arrows ? "IsShortcut" : "Nimbrel!";
    const bool on = std::string(what).find("=on") != std::string::npos;
    if (!on) sim.registry.SetString(key, value, "\"there\"");
    sim.registry.DenyWrite(key);
    EXPECT_EQ(RunProgram({"--elevated-change", what}), kExitNotCarriedOut);
    EXPECT_EQ(sim.registry.Value(key, value).has_value(), !on);
    EXPECT_TRUE(sim.journal.Calls("CreateMutexA").empty());
  }
  // The write itself refused, with the key open.
  {
    support::ScopedSim sim;
    sim.journal.Fail("RegSetValueExA", "IsShortcut");
    EXPECT_EQ(RunProgram({"--elevated-change", "arrows=on"}), kExitNotCarriedOut);
    EXPECT_TRUE(sim.journal.Calls("MessageBoxA").empty());
  }
  for (const auto& args :
       std::vector<std::vector<std::string>>{{"--elevated-change"},
                                             {"--elevated-change", "arrows=maybe"},
                                             {"--elevated-change", "arrows=on", "--close"}}) {
    support::ScopedSim sim;
    EXPECT_EQ(RunProgram(args), kExitUsage);
    EXPECT_EQ(sim.system.stdErr.rfind("Nimbrel.exe: ", 0), 0u) << sim.system.stdErr;
    EXPECT_TRUE(sim.journal.Calls("CreateMutexA").empty());
    EXPECT_TRUE(sim.journal.Calls("RegCreateKeyExA").empty());
  }
}

// ---- the running program asking ----

class ElevatedChangeTest : public support::SimTest {
 protected:
  ElevatedChangeTest() {
    sim.windows.AddClassicShell();
    TOstrelinAutostart::ResetFirstUpdate();
    sim.registry.CreateKey(kLnk);
  }

  void Start() {
    app = std::make_unique<vcl::TApplication>();
    StartProgram(*app);
    form = Form1;
    sim.windows.PumpMessages();
  }

  void Choose(const std::string& caption) {
    support::ChooseFromTrayMenu(sim, *form->CoolTrayIcon1, caption);
  }

  // The elevation: the user says Yes in Windows' prompt and the copy runs
  // the program's own entry with its arguments, with `key` writable to it
  // (an administrator's rights) but not to the user; it ends after two of the
  // program's waits. `adminRefused` keeps the key closed to the copy too.
  void ElevationRuns(const std::string& key, bool adminRefused = false) {
    sim.system.startedProcessWaits = 2;
    sim.system.onShellExecuteEx = [this, key, adminRefused](const win::ShellExecuteInfo& info) {
      started.push_back(info);
      if (!adminRefused) sim.registry.AllowWrite(key);
      std::vector<std::string> args = Words(info.parameters.value_or(""));
      copyExit = RunProgram(args);
      sim.registry.DenyWrite(key);
      return true;
    };
  }
  void ElevationCancelled() {
    sim.system.onShellExecuteEx = [this](const win::ShellExecuteInfo& info) {
      started.push_back(info);
      return false;  // ERROR_CANCELLED
    };
  }

  std::vector<sim::WindowManager::Box> Boxes() const { return sim.windows.MessageBoxes(); }

  std::unique_ptr<vcl::TApplication> app;
  TForm1* form = nullptr;
  std::vector<win::ShellExecuteInfo> started;
  int copyExit = -1;
};

TEST_F(ElevatedChangeTest, DeniedArrowsThenYesRunsTheElevatedCopyAndTheMarkFollowsTheRegistry) {
  Start();
  sim.registry.DenyWrite(kLnk);
  ElevationRuns(kLnk);
  // The menu stays usable while the copy runs.
  bool choseDuringWait = false;
  sim.system.onWait = [&] {
    if (choseDuringWait || started.empty()) return;
    choseDuringWait = true;
    support::PostRightClick(sim, *form->CoolTrayIcon1);
    support::AnswerMenusWith(sim, "Start button visible");
  };
  sim.journal.Clear();
  sim.windows.boxAnswers = {win::kIdYes};
  Choose("Show arrows");

  // A refused open is silent, as it always was: the question is the only box.
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].type, kQuestion);
  EXPECT_EQ(Boxes()[0].caption, "Nimbrel! 2000");
  EXPECT_EQ(Boxes()[0].text, elevate::QuestionText(Change::ArrowsOn));
  EXPECT_NE(Boxes()[0].text.find("show the arrows on shortcut icons"), std::string::npos);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].verb, std::string("runas"));
  EXPECT_EQ(started[0].file, std::string(kModule));
  EXPECT_EQ(started[0].parameters, std::string("--elevated-change arrows=on"));
  EXPECT_EQ(started[0].fMask, win::kSeeMaskNoCloseProcess);
  EXPECT_EQ(started[0].hwnd, form->Handle());
  EXPECT_EQ(copyExit, kExitDone);
  EXPECT_EQ(sim.registry.String(kLnk, "IsShortcut"), "");
  EXPECT_TRUE(form->ShowArrows1->Checked());
  const auto waits = sim.journal.Calls("WaitForSingleObject");
  ASSERT_EQ(waits.size(), 3u);
  EXPECT_NE(waits[0].find(", 100)"), std::string::npos) << waits[0];
  EXPECT_FALSE(form->Startbuttonvisible1->Checked()) << "the menu was not served during the wait";
  EXPECT_EQ(sim.journal.Calls("CreateMutexA").size(), 0u) << "the copy took no instance";
  EXPECT_EQ(sim.menus.TrayIcons().size(), 1u);

  // And back: hiding them is asked for in the same way.
  sim.windows.boxAnswers = {win::kIdYes};
  Choose("Show arrows");
  ASSERT_EQ(started.size(), 2u);
  EXPECT_EQ(started[1].parameters, std::string("--elevated-change arrows=off"));
  EXPECT_EQ(Boxes().back().text, elevate::QuestionText(Change::ArrowsOff));
  EXPECT_FALSE(sim.registry.Value(kLnk, "IsShortcut"));
  EXPECT_FALSE(form->ShowArrows1->Checked());
}

// Every way the question can go, after either kind of refusal: the key
// refused at opening (today silent) or the value refused at writing (today
// the registry layer's error box, which still comes first).
TEST_F(ElevatedChangeTest, EveryAnswerAfterEitherRefusal) {
  enum Answer { kYes, kNo, kCancelled, kCopyFails };
  struct Case {
    bool refusedAtWrite;
    Answer answer;
  };
  const Case cases[] = {
      {false, kYes}, {false, kNo}, {false, kCancelled}, {false, kCopyFails},
      {true, kYes},  {true, kNo},  {true, kCancelled},  {true, kCopyFails},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.refusedAtWrite ? "write" : "open") + " refused, answer " +
                 std::to_string(c.answer));
    support::ScopedSim local;
    local.windows.AddClassicShell();
    TOstrelinAutostart::ResetFirstUpdate();
    local.registry.CreateKey(kLnk);
    auto app = std::make_unique<vcl::TApplication>();
    StartProgram(*app);
    TForm1* f = Form1;
    local.windows.PumpMessages();
    std::vector<std::string> starts;
    if (c.refusedAtWrite) {
      // The user's copy may open the key but not write to it; the probe
      // asks for just that right.
      local.journal.Fail("RegSetValueExA", "IsShortcut", win::kErrorAccessDenied, 1);
      local.journal.Fail("RegOpenKeyExA", "\"lnkfile\", 0, 0x2)", win::kErrorAccessDenied, 1);
    } else {
      local.registry.DenyWrite(kLnk);
    }
    // The error box's OK, if there is one, then the question's answer.
    if (c.refusedAtWrite) local.windows.boxAnswers.push_back(win::kIdOk);
    local.windows.boxAnswers.push_back(c.answer == kNo ? win::kIdNo : win::kIdYes);
    local.system.startedProcessWaits = 0;
    local.system.onShellExecuteEx = [&](const win::ShellExecuteInfo& info) {
      starts.push_back(info.parameters.value_or(""));
      if (c.answer == kCancelled) return false;
      if (c.answer == kYes) local.registry.AllowWrite(kLnk);
      EXPECT_EQ(RunProgram(Words(*info.parameters)),
                c.answer == kYes ? kExitDone : kExitNotCarriedOut);
      if (!c.refusedAtWrite) local.registry.DenyWrite(kLnk);
      return true;
    };
    if (c.refusedAtWrite && c.answer == kCopyFails)
      local.journal.Fail("RegSetValueExA", "IsShortcut");  // the administrator too

    support::ChooseFromTrayMenu(local, *f->CoolTrayIcon1, "Show arrows");

    std::vector<std::string> texts;
    for (const auto& b : local.windows.MessageBoxes()) texts.push_back(b.text);
    std::vector<std::string> want;
    if (c.refusedAtWrite) want.push_back("Failed to set data for 'IsShortcut'.");
    want.push_back(elevate::QuestionText(Change::ArrowsOn));
    if (c.answer == kCopyFails) want.push_back(elevate::NotMadeText(Change::ArrowsOn));
    EXPECT_EQ(texts, want);
    ASSERT_GE(local.windows.MessageBoxes().size(), want.size());
    EXPECT_EQ(local.windows.MessageBoxes()[c.refusedAtWrite ? 1 : 0].type, kQuestion);
    if (c.refusedAtWrite) {
      EXPECT_TRUE(local.windows.MessageBoxes()[0].type & win::kMbIconError);
    }
    if (c.answer == kCopyFails) {
      EXPECT_TRUE(local.windows.MessageBoxes().back().type & win::kMbIconError);
    }

    EXPECT_EQ(starts.size(), c.answer == kNo ? 0u : 1u);
    EXPECT_EQ(local.registry.Value(kLnk, "IsShortcut").has_value(), c.answer == kYes);
    // Whatever the answer, the mark says what the registry holds: No or a
    // cancelled prompt leave it as it was, not showing the change refused.
    EXPECT_EQ(f->ShowArrows1->Checked(), c.answer == kYes);
    app.reset();
  }
}

TEST_F(ElevatedChangeTest, NoQuestionWhereElevationCannotHelpOrIsNotNeeded) {
  struct Case {
    const char* what;
    std::optional<win::DWord> elevated;  // TokenElevation; empty: Windows before Vista
    bool denied;
  };
  const Case cases[] = {
      {"before Vista", std::nullopt, true},
      {"already elevated", 1, true},
      {"a writable key", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    support::ScopedSim local;
    local.windows.AddClassicShell();
    TOstrelinAutostart::ResetFirstUpdate();
    local.registry.CreateKey(kLnk);
    local.system.tokenInformation.clear();
    if (c.elevated) local.system.tokenInformation[win::kTokenElevation] = *c.elevated;
    auto app = std::make_unique<vcl::TApplication>();
    StartProgram(*app);
    TForm1* f = Form1;
    local.windows.PumpMessages();
    if (c.denied) local.registry.DenyWrite(kLnk);
    support::ChooseFromTrayMenu(local, *f->CoolTrayIcon1, "Show arrows");
    EXPECT_TRUE(local.windows.MessageBoxes().empty());
    EXPECT_TRUE(local.journal.Calls("ShellExecuteExA").empty());
    EXPECT_EQ(local.registry.Value(kLnk, "IsShortcut").has_value(), !c.denied);
    EXPECT_EQ(f->ShowArrows1->Checked(), !c.denied);
    app.reset();
  }
}

// The all-users entry: a machine whose Run key only an administrator may
// write, while the component's write test key is open to the user.
TEST_F(ElevatedChangeTest, TheAllUsersEntryIsAskedForLikeTheArrows) {
  Start();
  form->OstrelinAutostart1->SetGlobal(true);
  ASSERT_TRUE(form->OstrelinAutostart1->Global());
  sim.registry.CreateKey(kRunLm);
  sim.registry.DenyWrite(kRunLm);
  ElevationRuns(kRunLm);
  sim.windows.boxAnswers = {win::kIdYes};
  Choose("Enabled");
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, elevate::QuestionText(Change::AutostartAllOn));
  EXPECT_EQ(Boxes()[0].type, kQuestion);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0].parameters, std::string("--elevated-change autostart-all=on"));
  EXPECT_EQ(copyExit, kExitDone);
  EXPECT_EQ(sim.registry.String(kRunLm, "Nimbrel!"), std::string("\"") + kModule + "\"");
  EXPECT_TRUE(form->Enable->Checked());

  sim.windows.boxAnswers = {win::kIdNo};
  Choose("Enabled");
  ASSERT_EQ(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[1].text, elevate::QuestionText(Change::AutostartAllOff));
  EXPECT_EQ(started.size(), 1u) << "No starts nothing";
  EXPECT_TRUE(sim.registry.Value(kRunLm, "Nimbrel!")) << "No changes nothing";
  EXPECT_TRUE(form->Enable->Checked()) << "and the mark says the entry is still there";

  // The user's own entry never needs an administrator.
  form->OstrelinAutostart1->SetGlobal(false);
  sim.registry.DenyWrite("HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run");
  Choose("Enabled");
  EXPECT_EQ(Boxes().size(), 2u);
  // The move brought the entry to the user's Run key, which keeps it.
  EXPECT_TRUE(
      sim.registry.Value("HKCU\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", "Nimbrel!"));
  EXPECT_TRUE(form->Enable->Checked()) << "the refused removal shows as made";
}

// While the elevated copy still runs the menu stays usable, and the same
// command chosen again asks no second question and starts no second copy:
// the first copy's change is on its way. The mark then says what that copy
// made of it.
TEST_F(ElevatedChangeTest, NoSecondQuestionWhileTheElevatedCopyStillRuns) {
  Start();
  sim.registry.DenyWrite(kLnk);
  sim.system.startedProcessWaits = 2;
  std::vector<std::string> copyArgs;
  sim.system.onShellExecuteEx = [this, &copyArgs](const win::ShellExecuteInfo& info) {
    started.push_back(info);
    copyArgs = Words(info.parameters.value_or(""));
    return true;
  };
  int waits = 0;
  bool choseAgain = false;
  sim.system.onWait = [&] {
    if (started.empty()) return;
    ++waits;
    if (waits == 1) {
      // The second choice, handled by the wait's message dispatch.
      support::PostRightClick(sim, *form->CoolTrayIcon1);
      support::AnswerMenusWith(sim, "Show arrows");
      choseAgain = true;
    } else if (waits == 2) {
      // The copy makes its change only now, as administrator, and ends.
      sim.registry.AllowWrite(kLnk);
      copyExit = RunProgram(copyArgs);
      sim.registry.DenyWrite(kLnk);
    }
  };
  sim.windows.boxAnswers = {win::kIdYes, win::kIdYes};
  Choose("Show arrows");

  ASSERT_TRUE(choseAgain);
  EXPECT_EQ(sim.journal.Calls("TrackPopupMenu").size(), 2u) << "the menu opened during the wait";
  ASSERT_EQ(Boxes().size(), 1u) << "a second question while the first copy ran";
  EXPECT_EQ(started.size(), 1u) << "a second elevated copy";
  EXPECT_EQ(copyExit, kExitDone);
  EXPECT_EQ(sim.registry.String(kLnk, "IsShortcut"), "");
  EXPECT_TRUE(form->ShowArrows1->Checked());
}

}  // namespace
