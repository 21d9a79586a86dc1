// The program's hotkeys on the simulated Windows: a binding handed over is
// held with RegisterHotKey on the program's own window and stored beside the
// settings; the keys pressed do what the same command line does; keys
// another program holds, unbinding, a start with stored bindings and stored
// values that are no binding.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Startup.h"
#include "app/Hotkeys.h"
#include "app/ProgramEntry.h"
#include "app/SingleInstance.h"
#include "app/Unit1.h"
#include "autostart/ostrelinAutostart.h"
#include "components/application.h"
#include "components/shellwatch.h"
#include "desktop/NewDesktop.h"
#include "platform/sim/sim_windows.h"
#include "tests/support/running_program.h"
#include "tests/support/sim_test.h"
#include "tests/support/started_program.h"

namespace {

using win::Hwnd;

const char kSection[] = "HKCU\\Software\\Quillaro\\Nimbrel! 2000";
const char kHotkeys[] = "HKCU\\Software\\Quillaro\\Nimbrel! 2000\\Hotkeys";
// MOD_ALT and MOD_CONTROL as RegisterHotKey takes them, 0x1 + 0x2.
constexpr win::DWord kCtrlAlt = 0x3;

// The running program with its door, as the program entry starts it; what
// the registry holds before the start is arranged by `before`.
struct World : support::RunningProgram {
  using RunningProgram::RunningProgram;
  // Presses the keys and lets the program work off its messages, so the command has run when this
  // returns. The result is false for keys that nobody holds and also for keys another program
  // holds.
  bool Press(win::DWord modifiers, win::DWord vk) {
    const bool held = sim.windows.PressHotKey(modifiers, vk);
    sim.windows.PumpMessages();
    return held;
  }
  // Overwrites `answer`, so the answer to an earlier request has to be read before this is called.
  std::string Listed() {
    EXPECT_EQ(Send({"--hotkeys"}), cmdline::kAnswerDone);
    return answer;
  }
  // Looks at the shell's window itself, not at the program's flag or check mark, which could
  // differ from it.
  bool IconsShown() { return sim.windows.WindowOf(shell.defView).visible; }
};

TEST(Hotkeys, ABindingIsHeldOnTheProgramsWindowAndThePressRunsTheCommand) {
  World w;
  EXPECT_FALSE(w.sim.registry.KeyExists(kHotkeys)) << "no subkey before a binding";
  // Counted before the binding is made, to be compared at the end: a hotkey that polled or hooked
  // would leave one more behind.
  const size_t timers = w.sim.windows.Timers().size();
  const int hooks = w.sim.windows.OpenWinEventHookCount();

  EXPECT_EQ(w.Send({"--hotkey", "toggle:icons=ctrl+alt+h"}), cmdline::kAnswerDone);
  const auto held = w.sim.windows.HotKeys();
  ASSERT_EQ(held.count({kCtrlAlt, 'H'}), 1u);
  EXPECT_EQ(held.at({kCtrlAlt, 'H'}).hwnd, w.form->Hotkeys1->WindowHandle());
  EXPECT_EQ(w.sim.registry.String(kHotkeys, "toggle:icons"), "Ctrl+Alt+H");
  // The value's name is the action and its data the keys, so an action has one value at most.
  EXPECT_EQ(w.sim.registry.ValueNames(kHotkeys), std::vector<std::string>{"toggle:icons"});
  EXPECT_EQ(w.Listed(), "toggle:icons=Ctrl+Alt+H\n");

  // Pressed: as --toggle icons, check mark and all; pressed again: back.
  ASSERT_TRUE(w.Press(kCtrlAlt, 'H'));
  EXPECT_FALSE(w.IconsShown());
  // The menu's check mark and the desktop component have to follow the window; a press that hid
  // the window alone would leave them at odds with it.
  EXPECT_FALSE(w.form->Showdesktop1->Checked());
  EXPECT_FALSE(w.form->MD->ShowDesktop());
  ASSERT_TRUE(w.Press(kCtrlAlt, 'H'));
  EXPECT_TRUE(w.IconsShown());
  EXPECT_TRUE(w.form->Showdesktop1->Checked());

  // Nothing wakes the program between presses, once the few looks at what
  // is hidden that a command makes are over.
  for (win::DWord delay : vcl::TShellWatch::kRecheckDelaysMs) w.sim.windows.ElapseTimers(delay);
  w.sim.windows.PumpMessages();
  EXPECT_EQ(w.sim.windows.Timers().size(), timers);
  EXPECT_EQ(w.sim.windows.OpenWinEventHookCount(), hooks);
}

// The same binding is tried in two fresh programs, once by its keys and once by the typed command,
// and the two status texts are compared. The status covers the elements and the bindings, so a
// side effect on another element shows too.
TEST(Hotkeys, EachActionDoesWhatItsCommandLineDoes) {
  const struct {
    const char* binding;
    std::vector<std::string> sameCommand;
  } cases[] = {
      {"hide:start,clock=Ctrl+Alt+1", {"--hide", "start,clock"}},
      {"show:clock=Ctrl+Alt+2", {"--show", "clock"}},
      {"toggle:switchbar,quicklaunch=Ctrl+Alt+3", {"--toggle", "switchbar,quicklaunch"}},
      {"hide:taskbar=Ctrl+Alt+4", {"--hide", "taskbar"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.binding);
    const auto keys = *hotkey::ParseBinding(c.binding).value->keys;
    std::string pressed, typed;
    {
      World w;
      EXPECT_EQ(w.Send({"--hotkey", c.binding}), cmdline::kAnswerDone);
      EXPECT_EQ(w.Send({"--hide", "clock"}), cmdline::kAnswerDone);  // so show shows
      ASSERT_TRUE(w.Press(keys.modifiers, keys.vk));
      w.Send({"--status"});
      pressed = w.answer;
    }
    {
      World w;
      // Bound here too, though not pressed: the status lists the bindings, and the two texts would
      // differ without it.
      EXPECT_EQ(w.Send({"--hotkey", c.binding}), cmdline::kAnswerDone);
      EXPECT_EQ(w.Send({"--hide", "clock"}), cmdline::kAnswerDone);
      EXPECT_EQ(w.Send(c.sameCommand), cmdline::kAnswerDone);
      w.Send({"--status"});
      typed = w.answer;
    }
    EXPECT_EQ(pressed, typed);
    // Two empty answers would be equal as well; the binding's line shows that a real status was
    // compared.
    EXPECT_NE(pressed.find(std::string(c.binding) + "\n"), std::string::npos) << pressed;
  }
}

TEST(Hotkeys, TheMenuKeyOpensTheTrayMenuAsARightClickDoes) {
  World w;
  EXPECT_EQ(w.Send({"--hotkey", "menu=Win+F12"}), cmdline::kAnswerDone);
  int opened = 0;
  w.sim.menus.onTrackPopupMenu = [&](win::Handle, Hwnd) {
    ++opened;
    return 0;
  };
  // 0x8 is Win and 0x7B is F12.
  ASSERT_TRUE(w.Press(0x8, 0x7B));
  EXPECT_EQ(opened, 1);
}

// A refusal leaves nothing behind: no subkey, no line in the listing and no box, just the answer
// with the keys in it.
TEST(Hotkeys, KeysAnotherProgramHoldsAreRefusedNamedAndNotStored) {
  World w;
  w.sim.windows.hotKeysTakenElsewhere.insert({kCtrlAlt, 'H'});
  EXPECT_EQ(w.Send({"--hotkey", "toggle:icons=Ctrl+Alt+H"}), cmdline::kAnswerRefused);
  EXPECT_NE(w.answer.find("Ctrl+Alt+H"), std::string::npos) << w.answer;
  EXPECT_NE(w.answer.find("in use"), std::string::npos) << w.answer;
  EXPECT_FALSE(w.sim.registry.KeyExists(kHotkeys));
  EXPECT_TRUE(w.sim.windows.MessageBoxes().empty());
  EXPECT_EQ(w.Listed(), "");

  // A bound action asked for keys in use keeps the keys it has.
  EXPECT_EQ(w.Send({"--hotkey", "toggle:icons=Ctrl+Alt+J"}), cmdline::kAnswerDone);
  EXPECT_EQ(w.Send({"--hotkey", "toggle:icons=Ctrl+Alt+H"}), cmdline::kAnswerRefused);
  // The stored value, the listing and the held keys have to stay on J together. A half-done move
  // would leave the action without keys, or a registry that disagrees with what is held until the
  // next start.
  EXPECT_EQ(w.sim.registry.String(kHotkeys, "toggle:icons"), "Ctrl+Alt+J");
  EXPECT_EQ(w.Listed(), "toggle:icons=Ctrl+Alt+J\n");
  EXPECT_TRUE(w.Press(kCtrlAlt, 'J'));
  EXPECT_FALSE(w.IconsShown());
}

TEST(Hotkeys, RebindingMovesTheActionToItsNewKeys) {
  World w;
  EXPECT_EQ(w.Send({"--hotkey", "toggle:icons=Ctrl+Alt+H"}), cmdline::kAnswerDone);
  EXPECT_EQ(w.Send({"--hotkey", "toggle:icons=Ctrl+Alt+J"}), cmdline::kAnswerDone);
  EXPECT_FALSE(w.Press(kCtrlAlt, 'H')) << "the old keys are let go";
  EXPECT_TRUE(w.Press(kCtrlAlt, 'J'));
  EXPECT_FALSE(w.IconsShown());
  EXPECT_EQ(w.sim.registry.String(kHotkeys, "toggle:icons"), "Ctrl+Alt+J");
  // The count tells a move from an addition: with the old keys still held there would be two.
  EXPECT_EQ(w.sim.windows.HotKeys().size(), 1u);
}

TEST(Hotkeys, UnbindingLetsGoAtOnceAndTheLastTakesTheSubkeyWithIt) {
  World w;
  EXPECT_EQ(w.Send({"--hotkey", "toggle:icons=Ctrl+Alt+H", "--hotkey", "menu=Ctrl+Alt+M"}),
            cmdline::kAnswerDone);
  EXPECT_EQ(w.Send({"--hotkey", "toggle:icons="}), cmdline::kAnswerDone);
  // One call for one unbinding: the keys of menu stay held throughout instead of all being let go
  // and taken again.
  EXPECT_EQ(w.sim.journal.Calls("UnregisterHotKey").size(), 1u);
  EXPECT_FALSE(w.Press(kCtrlAlt, 'H'));
  EXPECT_TRUE(w.IconsShown());
  EXPECT_EQ(w.sim.registry.ValueNames(kHotkeys), std::vector<std::string>{"menu"});
  EXPECT_EQ(w.Listed(), "menu=Ctrl+Alt+M\n");

  EXPECT_EQ(w.Send({"--hotkey", "menu="}), cmdline::kAnswerDone);
  EXPECT_FALSE(w.sim.registry.KeyExists(kHotkeys));
  EXPECT_TRUE(w.sim.windows.HotKeys().empty());
  // Unbinding what is not bound is no error.
  EXPECT_EQ(w.Send({"--hotkey", "menu="}), cmdline::kAnswerDone);
  // The keys are free for another action now.
  EXPECT_EQ(w.Send({"--hotkey", "show:icons=Ctrl+Alt+H"}), cmdline::kAnswerDone);
}

// The request is good by itself, as it binds the keys once. The clash is with what the running
// program has bound already, and so it is found there.
TEST(Hotkeys, KeysBoundToAnotherActionAreBadInputAndNothingRuns) {
  World w;
  EXPECT_EQ(w.Send({"--hotkey", "toggle:icons=Ctrl+Alt+H"}), cmdline::kAnswerDone);
  const auto stored = w.sim.registry.ValueNames(kHotkeys);
  // With --hide in front, a check made command by command would have hidden the clock before it
  // met the clash.
  EXPECT_EQ(w.Send({"--hide", "clock", "--hotkey", "hide:clock=ctrl+alt+h"}),
            cmdline::kAnswerBadInput);
  // The answer spells the refused binding the canonical way, not as it was sent, and also names
  // the action that has the keys.
  EXPECT_NE(w.answer.find("\"hide:clock=Ctrl+Alt+H\""), std::string::npos) << w.answer;
  EXPECT_NE(w.answer.find("toggle:icons=Ctrl+Alt+H"), std::string::npos) << w.answer;
  EXPECT_TRUE(w.form->TrayClockVisible1->Checked()) << "the command before it ran";
  EXPECT_EQ(w.sim.registry.ValueNames(kHotkeys), stored);
  EXPECT_TRUE(w.sim.windows.MessageBoxes().empty());
  // Freed by the same request, the keys may go to another action.
  EXPECT_EQ(w.Send({"--hotkey", "toggle:icons=", "--hotkey", "hide:clock=Ctrl+Alt+H"}),
            cmdline::kAnswerDone);
  EXPECT_EQ(w.Listed(), "hide:clock=Ctrl+Alt+H\n");
}

TEST(Hotkeys, TheSubkeyStandsBesideTheSettingsAndLeavesThemAsTheyWere) {
  // The settings a close stores, without a binding and with one.
  auto settingsAtClose = [](bool bind) {
    // A new program for each run, gone when the lambda returns, so nothing the first one stored
    // reaches the second.
    World w;
    if (bind) {
      EXPECT_EQ(w.Send({"--hotkey", "toggle:icons=Ctrl+Alt+H"}), cmdline::kAnswerDone);
    }
    w.form->Close();
    w.sim.windows.PumpMessages();
    std::vector<std::string> values;
    for (const auto& name : w.sim.registry.ValueNames(kSection))
      values.push_back(name + "=" + w.sim.registry.Value(kSection, name)->data);
    // The subkeys go in as one last entry, which the loop below leaves out, because there the two
    // runs are meant to differ.
    values.push_back("subkeys:" + ::testing::PrintToString(w.sim.registry.SubkeyNames(kSection)));
    return values;
  };
  const auto without = settingsAtClose(false);
  const auto with = settingsAtClose(true);
  ASSERT_EQ(without.size(), with.size());
  // A setting added to or taken from what the close stores has to change this number: 30 values
  // and the one subkeys entry make 31.
  EXPECT_EQ(without.size(), 31u) << "30 values and the subkeys";
  for (size_t i = 0; i + 1 < with.size(); ++i) EXPECT_EQ(with[i], without[i]);
  EXPECT_EQ(without.back(), "subkeys:{}");
  EXPECT_EQ(with.back(), "subkeys:{ \"Hotkeys\" }");
}

TEST(Hotkeys, AStartHoldsTheStoredBindingsAndMarksTheKeysInUse) {
  World w([](sim::SimWindows& sim) {
    sim.registry.SetString(kHotkeys, "toggle:icons", "Ctrl+Alt+H");
    sim.registry.SetString(kHotkeys, "hide:clock", "ctrl+alt+c");
    sim.windows.hotKeysTakenElsewhere.insert({kCtrlAlt, 'C'});
  });
  EXPECT_TRUE(w.sim.windows.MessageBoxes().empty()) << "no box at logon";
  // The tray icon was asked for first.
  const auto& lines = w.sim.journal.Lines();
  // The length of the journal stands for not found. The second half of each condition keeps the
  // first call of its name, and a missing tray icon leaves its index at the length, which fails
  // the check below.
  size_t icon = lines.size(), hotkey = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].name == "Shell_NotifyIconA" && icon == lines.size()) icon = i;
    if (lines[i].name == "RegisterHotKey" && hotkey == lines.size()) hotkey = i;
  }
  EXPECT_LT(icon, hotkey);
  // Listed in the order of the action names and in the canonical spelling, although hide:clock was
  // stored in lower case.
  EXPECT_EQ(w.Listed(), "hide:clock=Ctrl+Alt+C (in use)\ntoggle:icons=Ctrl+Alt+H\n");
  w.Send({"--status"});
  EXPECT_NE(w.answer.find("\nlabel-back=transparent\nhide:clock=Ctrl+Alt+C (in use)\n"
                          "toggle:icons=Ctrl+Alt+H\n"),
            std::string::npos)
      << w.answer;
  EXPECT_EQ(w.sim.registry.String(kHotkeys, "hide:clock"), "ctrl+alt+c") << "kept as stored";
  ASSERT_TRUE(w.Press(kCtrlAlt, 'H'));
  EXPECT_FALSE(w.IconsShown());

  // Once the other program lets go, binding the same keys again takes them.
  w.sim.windows.hotKeysTakenElsewhere.clear();
  // The action already has these keys, yet binding it again must not be passed over as no change:
  // this is how keys that were in use at the start are claimed later.
  EXPECT_EQ(w.Send({"--hotkey", "hide:clock=Ctrl+Alt+C"}), cmdline::kAnswerDone);
  EXPECT_EQ(w.Listed(), "hide:clock=Ctrl+Alt+C\ntoggle:icons=Ctrl+Alt+H\n");
  ASSERT_TRUE(w.Press(kCtrlAlt, 'C'));
  EXPECT_FALSE(w.sim.windows.WindowOf(w.shell.clock).visible);
}

TEST(Hotkeys, StoredValuesThatAreNoBindingAreSkippedAndNamed) {
  const struct {
    const char* name;
    win::DWord type;
    // The lengths are given because the data holds its own terminator: "Ctrl+F" is 6 characters
    // and 7 bytes.
    std::string data;
    // Rows without a closing bracket give the beginning of the line. Control characters are shown
    // as question marks and long data is cut: the long row has 6 + 100 characters, of which 64 are
    // shown, Ctrl+? and 58 times F, and then three dots.
    std::string listed;
  } cases[] = {
      {"fly", win::kRegSz, std::string("Ctrl+F\0", 7), "fly=Ctrl+F (skipped: unknown action"},
      {"toggle:icns", win::kRegSz, std::string("Ctrl+F\0", 7), "toggle:icns=Ctrl+F (skipped:"},
      {"toggle:clock", win::kRegSz, std::string("Ctrl+Alt\0", 9),
       "toggle:clock=Ctrl+Alt (skipped:"},
      {"toggle:clock", win::kRegSz, std::string("", 0), "toggle:clock= (skipped:"},
      {"toggle:clock", win::kRegDword, std::string("\x07\0\0\0", 4),
       "toggle:clock (skipped: not a text value)"},
      {"toggle:clock", win::kRegExpandSz, std::string("Ctrl+F\0", 7),
       "toggle:clock (skipped: not a text value)"},
      // Shown on one line the reply takes, however long or odd.
      {"fly\tby", win::kRegSz, "Ctrl+\n" + std::string(100, 'F') + std::string(1, '\0'),
       "fly?by=Ctrl+?" + std::string(58, 'F') + "... (skipped: unknown action \"fly?by\""},
      // Listed after it: the values are taken in the order of their names.
      {"toggle:start", win::kRegSz, std::string("Ctrl+Alt+H\0", 11),
       "toggle:start=Ctrl+Alt+H (skipped: the keys of toggle:icons)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.listed);
    World w([&c](sim::SimWindows& sim) {
      // One good binding stands beside the bad value, to show that a bad one does not stop the
      // others from being taken.
      sim.registry.SetString(kHotkeys, "toggle:icons", "Ctrl+Alt+H");
      sim.registry.SetValue(kHotkeys, c.name, c.type, c.data);
    });
    EXPECT_TRUE(w.sim.windows.MessageBoxes().empty());
    const std::string listed = w.Listed();
    EXPECT_NE(listed.find("toggle:icons=Ctrl+Alt+H\n"), std::string::npos) << listed;
    // The line break in front wants the line to follow another one. The skipped values come after
    // the bindings, so even fly stands below toggle:icons.
    EXPECT_NE(listed.find("\n" + c.listed), std::string::npos) << listed;
    EXPECT_EQ(w.sim.windows.HotKeys().size(), 1u) << "only the good one is held";
    ASSERT_TRUE(w.Press(kCtrlAlt, 'H'));
    EXPECT_FALSE(w.IconsShown());
    w.Send({"--status"});
    EXPECT_EQ(w.answer.find("skipped"), std::string::npos) << "the status lists bindings only";
  }
}

// A stored value the start skipped is still stored, and a later start
// would bind it: unbinding the action removes it, binding the action again
// replaces it, and either way its skipped line goes.
TEST(Hotkeys, TheActionOfASkippedValueCanBeUnboundAndBoundAgain) {
  const struct {
    const char* name;
    win::DWord type;
    std::string data;
  } cases[] = {
      {"toggle:start", win::kRegSz, std::string("Ctrl+Alt+H\0", 11)},  // toggle:icons' keys
      {"toggle:clock", win::kRegSz, std::string("Ctrl+Alt\0", 9)},     // no key
      {"toggle:clock", win::kRegDword, std::string("\x07\0\0\0", 4)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + "=" + c.data);
    auto stored = [&c](sim::SimWindows& sim) {
      sim.registry.SetString(kHotkeys, "toggle:icons", "Ctrl+Alt+H");
      sim.registry.SetValue(kHotkeys, c.name, c.type, c.data);
    };
    {
      World w(stored);
      // Without a skipped value to begin with, the rest would pass as a plain unbinding and show
      // nothing.
      ASSERT_NE(w.Listed().find("skipped"), std::string::npos);
      EXPECT_EQ(w.Send({"--hotkey", std::string(c.name) + "="}), cmdline::kAnswerDone);
      // The action holds no keys, so the unbinding has to reach the stored value itself; stopping
      // because nothing is held would leave it for the next start.
      EXPECT_EQ(w.sim.registry.ValueNames(kHotkeys), std::vector<std::string>{"toggle:icons"});
      EXPECT_EQ(w.Listed(), "toggle:icons=Ctrl+Alt+H\n");
    }
    {
      World w(stored);
      EXPECT_EQ(w.Send({"--hotkey", std::string(c.name) + "=Ctrl+Alt+K"}), cmdline::kAnswerDone);
      EXPECT_EQ(w.sim.registry.String(kHotkeys, c.name), "Ctrl+Alt+K");
      // The listing goes by name: toggle:clock stands before toggle:icons, toggle:start after it.
      EXPECT_EQ(w.Listed(), std::string(c.name) < "toggle:icons"
                                ? std::string(c.name) + "=Ctrl+Alt+K\ntoggle:icons=Ctrl+Alt+H\n"
                                : "toggle:icons=Ctrl+Alt+H\n" + std::string(c.name) +
                                      "=Ctrl+Alt+K\n");
      EXPECT_TRUE(w.Press(kCtrlAlt, 'K'));
    }
  }
}

// Keys that could not be stored are let go: held, they would do what no
// start after this one knows of, and keep the keys from the program that
// asks for them next.
TEST(Hotkeys, AFailedStoreLetsGoOfTheKeys) {
  const struct {
    const char* failing;
    const char* contains;
    std::vector<std::string> before;  // bound before the failing one
  } cases[] = {
      {"RegSetValueExA", "toggle:icons", {}},
      {"RegCreateKeyExA", "Hotkeys", {}},
      {"RegSetValueExA", "toggle:icons", {"--hotkey", "toggle:icons=Ctrl+Alt+J"}},  // a rebinding
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failing + ::testing::PrintToString(c.before));
    World w;
    // Sent before the failure is set, as this binding has to be stored.
    if (!c.before.empty()) {
      EXPECT_EQ(w.Send(c.before), cmdline::kAnswerDone);
    }
    // Fails the calls of this name whose text holds the second word: the value's name for a write,
    // the subkey's for its creation.
    w.sim.journal.Fail(c.failing, c.contains);
    EXPECT_EQ(w.Send({"--hotkey", "toggle:icons=Ctrl+Alt+H"}), cmdline::kAnswerFailed);
    EXPECT_NE(w.answer.find("could not be stored"), std::string::npos) << w.answer;
    EXPECT_EQ(w.sim.windows.HotKeys().count({kCtrlAlt, 'H'}), 0u);
    EXPECT_FALSE(w.Press(kCtrlAlt, 'H'));
    EXPECT_TRUE(w.IconsShown());
    // After a failed move the action goes on being listed with J; with nothing bound before, the
    // listing is empty.
    EXPECT_EQ(w.Listed(), c.before.empty() ? "" : "toggle:icons=Ctrl+Alt+J\n");
  }
}

TEST(Hotkeys, AClosingProgramRunsNoKeyAndLetsGoOfThemAll) {
  World w;
  // The first binding hides and does not toggle: a press that still ran would hide the icons after
  // the close had shown them, which is what the last check looks for.
  EXPECT_EQ(w.Send({"--hotkey", "hide:icons=Ctrl+Alt+H", "--hotkey", "menu=F13"}),
            cmdline::kAnswerDone);
  // The press comes while the close is waiting in a message box, when the program is still there
  // to take it.
  w.sim.windows.onMessageBox = [&] { w.sim.windows.PressHotKey(kCtrlAlt, 'H'); };
  // Set after the two bindings, which are stored with the same call.
  w.sim.journal.Fail("RegSetValueExA", "");  // the close's save asks, the keys are pressed
  w.form->Close();
  w.sim.windows.PumpMessages();
  w.app.reset();
  EXPECT_TRUE(w.sim.windows.HotKeys().empty());
  // The icons the close showed stay shown.
  EXPECT_TRUE(w.IconsShown());
}

// ---- a later start ----

TEST(HotkeysEntry, ALaterStartExitsOneForKeysInUseAndTwoForKeysBoundTwice) {
  World w;
  // With the mutex in other hands, RunProgram takes itself for a later start and passes its line
  // to the program in w instead of starting one.
  w.sim.system.mutexesOfOthers.insert(instance::kMutexName);
  EXPECT_EQ(RunProgram({"--hotkey", "toggle:icons=Ctrl+Alt+H"}), kExitDone);
  EXPECT_EQ(w.sim.system.stdErr, "");

  w.sim.system.stdErr.clear();
  // The line alone is good, so this start cannot know of the clash. The running program finds it,
  // and its answer comes out as this start's usage error, with the binding in its canonical
  // spelling.
  EXPECT_EQ(RunProgram({"--hotkey", "show:icons=Ctrl+Alt+h"}), kExitUsage);
  EXPECT_NE(w.sim.system.stdErr.find("\"show:icons=Ctrl+Alt+H\""), std::string::npos)
      << w.sim.system.stdErr;

  w.sim.windows.hotKeysTakenElsewhere.insert({kCtrlAlt, 'S'});
  w.sim.system.stdErr.clear();
  EXPECT_EQ(RunProgram({"--hotkey", "show:icons=Ctrl+Alt+S"}), kExitNotCarriedOut);
  EXPECT_NE(w.sim.system.stdErr.find("Ctrl+Alt+S are in use"), std::string::npos)
      << w.sim.system.stdErr;

  w.sim.system.stdOut.clear();
  EXPECT_EQ(RunProgram({"--hotkeys"}), kExitDone);
  EXPECT_EQ(w.sim.system.stdOut, "toggle:icons=Ctrl+Alt+H\n");
  EXPECT_TRUE(w.sim.windows.MessageBoxes().empty());
}

// Nothing runs yet: the program starts beside this start, and keys in use
// come back as this start's answer, on its console, not as an error box of
// the program; the commands after the refused one do not run.
TEST(HotkeysEntry, AFirstStartWithKeysInUseStartsAndSaysSo) {
  support::ScopedSim sim;
  const auto shell = sim.windows.AddClassicShell();
  TOstrelinAutostart::ResetFirstUpdate();
  sim.windows.hotKeysTakenElsewhere.insert({kCtrlAlt, 'H'});
  support::StartedProgram program(sim);
  EXPECT_EQ(RunProgram({"--hotkey", "toggle:icons=Ctrl+Alt+H", "--hide", "clock"}),
            kExitNotCarriedOut);
  EXPECT_EQ(sim.system.stdErr, "Nimbrel.exe: The keys Ctrl+Alt+H are in use by another program.\n");
  EXPECT_TRUE(sim.windows.MessageBoxes().empty());
  EXPECT_FALSE(sim.registry.KeyExists(kHotkeys));
  // The refusal neither kept the program from starting nor had it started a second time.
  EXPECT_EQ(program.starts, 1);
  EXPECT_EQ(sim.journal.Calls("Shell_NotifyIconA").front().rfind("Shell_NotifyIconA(NIM_ADD", 0),
            0u);
  EXPECT_TRUE(sim.windows.WindowOf(shell.clock).visible);
}

TEST(HotkeysEntry, HotkeysWithNothingRunningSaysSo) {
  support::ScopedSim sim;
  EXPECT_EQ(RunProgram({"--hotkeys"}), kExitNotCarriedOut);
  // The text goes to standard output, not to the error stream, although the exit code says that
  // nothing was carried out.
  EXPECT_EQ(sim.system.stdOut, kNotRunningText);
  // No tray icon was asked for, so the listing did not start the program just to find it without
  // bindings.
  EXPECT_TRUE(sim.journal.Calls("Shell_NotifyIconA").empty());
}

// ---- the simulated Windows' hotkeys, which the tests above stand on ----

class SimHotkeys : public support::SimTest {};

TEST_F(SimHotkeys, KeysHaveOneHolderAndThePressGoesToIt) {
  std::vector<std::pair<win::WParam, win::LParam>> heard;
  // Both windows share one procedure, and messages other than the hotkey's are dropped, so the
  // count below is of presses alone.
  auto proc = [&heard](Hwnd, win::DWord msg, win::WParam wParam, win::LParam lParam) {
    if (msg == win::kWmHotKey) heard.emplace_back(wParam, lParam);
    return win::LResult(0);
  };
  const Hwnd a = sim.windows.CreateWindowExA(0, "A", "", 0, 0, 0, 0, 0, 0, proc);
  const Hwnd b = sim.windows.CreateWindowExA(0, "B", "", 0, 0, 0, 0, 0, 0, proc);
  sim.windows.hotKeysTakenElsewhere.insert({kCtrlAlt, 'S'});

  EXPECT_TRUE(sim.windows.RegisterHotKey(a, 7, kCtrlAlt, 'H'));
  EXPECT_FALSE(sim.windows.RegisterHotKey(b, 1, kCtrlAlt, 'H')) << "held by a";
  EXPECT_FALSE(sim.windows.RegisterHotKey(a, 7, kCtrlAlt, 'J')) << "the id is a's already";
  EXPECT_FALSE(sim.windows.RegisterHotKey(b, 2, kCtrlAlt, 'S')) << "held by another program";
  // The id 7 is free for b although a has one: ids belong to their window. That Ctrl+Alt+J is free
  // shows too that a's refused call above took nothing.
  EXPECT_TRUE(sim.windows.RegisterHotKey(b, 7, kCtrlAlt, 'J'));

  EXPECT_TRUE(sim.windows.PressHotKey(kCtrlAlt, 'H'));
  EXPECT_FALSE(sim.windows.PressHotKey(kCtrlAlt, 'S')) << "none of the program's";
  sim.windows.PumpMessages();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].first, 7u);
  // The modifiers are in the low word and the key in the high one, as in WM_HOTKEY: 0x3 with 0x48
  // for H gives 0x00480003.
  EXPECT_EQ(heard[0].second, static_cast<win::LParam>(kCtrlAlt | ('H' << 16)));

  // Id 1 was refused to b above, so there is nothing to let go.
  EXPECT_FALSE(sim.windows.UnregisterHotKey(b, 1));
  EXPECT_TRUE(sim.windows.UnregisterHotKey(a, 7));
  EXPECT_FALSE(sim.windows.PressHotKey(kCtrlAlt, 'H'));
  EXPECT_TRUE(sim.windows.RegisterHotKey(b, 3, kCtrlAlt, 'H')) << "free again";
  EXPECT_TRUE(sim.windows.UnregisterHotKey(b, 3));
  EXPECT_TRUE(sim.windows.UnregisterHotKey(b, 7));
  sim.windows.DestroyWindow(a);
  sim.windows.DestroyWindow(b);
}

}  // namespace
