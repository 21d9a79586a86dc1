// The application object, forms and their controls, the colour dialog and the
// tray icon, on the simulated Windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/sim/sim_windows.h"
#include "tests/support/sim_test.h"
#include "components/application.h"
#include "components/controls.h"
#include "components/dialogs.h"
#include "components/forms.h"
#include "components/menus.h"
#include "components/trayicon.h"

using namespace win;
using sim::SimWindows;

namespace {

// Drives an application object, its forms, controls, dialog and tray icon through simulated window
// messages, then checks the outcome in the objects' own state, in the simulator's windows and
// screen pictures, and in its journal of system calls. VclTest supplies the initialised
// application; FormControlsTest and TrayIconTest build a form with contents on top of it.
// SendMessageA takes effect before it returns, while posted messages and painting wait for
// PumpMessages or Run. Errors thrown by handlers are observed as recorded message boxes. Where a
// test must compare the order of calls, it compares journal indexes returned by Find.
LParam Point(int x, int y) { return static_cast<LParam>((y & 0xFFFF) << 16 | (x & 0xFFFF)); }

// Index of the first journal line starting with `prefix` at or after `from`;
// -1 when there is none.
int Find(const SimWindows& sim, const std::string& prefix, int from = 0) {
  const auto& j = sim.journal.Lines();
  // Clamping lets the result of an earlier Find serve as the start: a -1 searches from the first
  // line instead of indexing before the journal.
  for (int i = std::max(from, 0); i < static_cast<int>(j.size()); ++i)
    if (j[i].Text().rfind(prefix, 0) == 0) return i;
  return -1;
}

class VclTest : public support::SimTest {
 protected:
  // A member of the derived fixture, so it is destroyed before the SimTest base that supplies
  // `sim`.
  vcl::TApplication app;

  void SetUp() override {
    app.Initialize();
    // The tests rely on this text twice: as the title of the hidden application window and as the
    // caption of error boxes.
    app.SetTitle("Nimbrel! 2000");
  }
};

// ---- the general error report ----

using ErrorText = support::SimTest;

// The sentence ends with a full stop whatever character ends the message,
// one that sorts below "." (a quote, "!", "-") included.
TEST_F(ErrorText, AppendsAFullStopUnlessEmptyOrAlreadyThere) {
  // The last row ends in byte 0xA9, which is negative where char is signed; the full stop must
  // still be added. The empty message stays empty rather than becoming a lone stop.
  struct Case {
    const char* message;
    const char* shown;
  } cases[] = {
      {"Invalid data type for 'Flags'", "Invalid data type for 'Flags'."},
      {"Failed to set data for 'IsShortcut'", "Failed to set data for 'IsShortcut'."},
      {"Failed to create key Nimbrel! 2000", "Failed to create key Nimbrel! 2000."},
      {"ends with dot.", "ends with dot."},
      {"x!", "x!."},
      {"x-", "x-."},
      {"x/", "x/."},
      {".", "."},
      {"", ""},
      {"caf\xC3\xA9", "caf\xC3\xA9."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // ErrorText is static, which is why this suite uses the plain SimTest fixture and creates no
    // application.
    EXPECT_EQ(vcl::TApplication::ErrorText(c.message), c.shown);
  }
}

TEST_F(VclTest, GuardReportsTheErrorInAnErrorBoxAndTheProgramGoesOn) {
  bool after = false;
  // Guard catches what the callable throws and shows it in a message box, so control returns here
  // and the next call runs. An exception escaping from it would end the test.
  app.Guard([] { throw std::runtime_error("Failed to create key Software"); });
  app.Guard([&] { after = true; });
  app.Guard([] { throw std::runtime_error("Failed to create key x."); });

  // An ASSERT, because the lines below index both entries; the successful call in between must not
  // add a third box.
  ASSERT_EQ(sim.windows.MessageBoxes().size(), 2u);
  EXPECT_EQ(sim.windows.MessageBoxes()[0].text, "Failed to create key Software.");
  EXPECT_EQ(sim.windows.MessageBoxes()[0].caption, "Nimbrel! 2000");
  EXPECT_EQ(sim.windows.MessageBoxes()[0].type, kMbOk | kMbIconError);
  EXPECT_EQ(sim.windows.MessageBoxes()[1].text, "Failed to create key x.");
  EXPECT_TRUE(after);
}

// ---- forms ----

TEST_F(VclTest, FormsAreOwnedByTheHiddenApplicationWindow) {
  vcl::TForm* form = nullptr;
  // CreateForm stores the new form through the reference. The first form created this way becomes
  // the main form; later ones do not.
  app.CreateForm(form);
  EXPECT_EQ(sim.windows.WindowOf(app.Handle()).title, "Nimbrel! 2000");
  EXPECT_EQ(sim.windows.WindowOf(app.Handle()).owner, 0u);
  EXPECT_FALSE(sim.windows.IsWindowVisible(app.Handle()));
  EXPECT_EQ(sim.windows.WindowOf(form->Handle()).owner, app.Handle());
  EXPECT_FALSE(form->Showing());
  EXPECT_EQ(app.MainForm(), form);
}

TEST_F(VclTest, DesignBoundsGiveTheClientAreaAtTheDesignedPlace) {
  vcl::TForm* form = nullptr;
  app.CreateForm(form);
  // The arguments are left, top, client width and client height. The place is that of the whole
  // window but the size excludes its frame, so the checks below read the two rectangles
  // separately.
  form->SetDesignBounds(254, 155, 233, 305);
  Rect client, window;
  sim.windows.GetClientRect(form->Handle(), &client);
  sim.windows.GetWindowRect(form->Handle(), &window);
  // A client rectangle starts at 0, 0, so its right and bottom are the width and height.
  EXPECT_EQ(client.right, 233);
  EXPECT_EQ(client.bottom, 305);
  EXPECT_EQ(window.left, 254);
  EXPECT_EQ(window.top, 155);
  EXPECT_EQ(form->ClientWidth(), 233);
  EXPECT_EQ(form->ClientHeight(), 305);
}

TEST_F(VclTest, ShowRunsOnShowBeforeTheWindowIsVisibleAndBringsTheTaskbarButton) {
  vcl::TForm* form = nullptr;
  app.CreateForm(form);
  std::vector<bool> visibleInOnShow;
  // Stores the value of Showing() at the moment of the event; reading it after Show would not
  // reveal the order.
  form->OnShow = [&](vcl::TObject*) { visibleInOnShow.push_back(form->Showing()); };

  form->Show();
  EXPECT_EQ(visibleInOnShow, std::vector<bool>{false});
  EXPECT_TRUE(form->Showing());
  // Showing a form also makes the hidden application window visible, and hiding it below takes
  // that window away again.
  EXPECT_TRUE(sim.windows.IsWindowVisible(app.Handle()));

  form->Show();  // already showing: no second OnShow
  EXPECT_EQ(visibleInOnShow.size(), 1u);

  form->Hide();
  EXPECT_FALSE(form->Showing());
  EXPECT_FALSE(sim.windows.IsWindowVisible(app.Handle()));
  // OnShow is tied to the change from hidden to showing, so a Show after Hide raises it again,
  // while the repeated Show above did not.
  form->Show();
  EXPECT_EQ(visibleInOnShow, (std::vector<bool>{false, false}));
}

TEST_F(VclTest, AWindowStateSetWhileHiddenIsAppliedWhenShown) {
  vcl::TForm* form = nullptr;
  app.CreateForm(form);
  // The state is only remembered here: it neither shows the form nor touches the window until Show
  // applies it.
  form->SetWindowState(vcl::wsMaximized);
  EXPECT_FALSE(form->Showing());
  EXPECT_FALSE(sim.windows.WindowOf(form->Handle()).maximized);
  form->Show();
  EXPECT_TRUE(sim.windows.WindowOf(form->Handle()).maximized);
  form->SetWindowState(vcl::wsNormal);  // showing: at once
  EXPECT_FALSE(sim.windows.WindowOf(form->Handle()).maximized);
  EXPECT_EQ(form->WindowState(), vcl::wsNormal);
}

TEST_F(VclTest, CloseOnTheMainFormAsksTheCloseQueryAndEndsTheLoop) {
  vcl::TForm* form = nullptr;
  app.CreateForm(form);
  std::vector<std::string> events;
  bool allow = false;
  // canClose arrives as true on every query, the refused one included, so a handler that leaves it
  // alone permits the close. The first call answers false and flips `allow`, and the second
  // answers true.
  form->OnCloseQuery = [&](vcl::TObject*, bool& canClose) {
    events.push_back(canClose ? "query(true)" : "query(false)");
    canClose = allow;
    allow = true;  // the second close is allowed
  };
  form->OnDestroy = [&](vcl::TObject*) { events.push_back("destroy"); };
  // Copied now because the form no longer exists once Run returns; the checks afterwards may use
  // the handle but not `form`.
  const Hwnd window = form->Handle();
  // Keeps Run from showing the form, which would add messages and events that are not under test.
  app.ShowMainForm = false;

  // The first close is refused and the loop goes on to the second message.
  sim.windows.PostMessageA(window, kWmClose, 0, 0);
  sim.windows.PostMessageA(window, kWmClose, 0, 0);
  sim.windows.PostMessageA(window, kWmNull, 0, 0);  // never reached
  app.Run();

  EXPECT_EQ(events, (std::vector<std::string>{"query(true)", "query(true)", "destroy"}));
  EXPECT_TRUE(app.Terminated());
  // The application drops its pointer to the destroyed main form instead of leaving it dangling.
  EXPECT_EQ(app.MainForm(), nullptr);
  EXPECT_TRUE(app.Components().empty());
  EXPECT_FALSE(sim.windows.HasWindow(window));
  // The loop stopped at the close: the WM_NULL posted after it is still
  // queued. No WM_QUIT is left for a message box of the destruction to take.
  bool nullStayed = false;
  // Goes through what is left in the queue; |= keeps a match found earlier when later messages
  // differ.
  for (const auto& p : sim.windows.TakePosted()) nullStayed |= p.hwnd == window && p.msg == kWmNull;
  EXPECT_TRUE(nullStayed);
  EXPECT_FALSE(sim.windows.QuitPosted());
}

TEST_F(VclTest, AnErrorInTheCloseQueryIsReportedAndDoesNotStopTheClose) {
  vcl::TForm* form = nullptr;
  app.CreateForm(form);
  // Throws before touching the flag, so canClose keeps its initial true and the close goes ahead
  // once the error has been shown.
  form->OnCloseQuery = [](vcl::TObject*, bool&) {
    throw std::runtime_error("Failed to set data for 'Flags'");
  };
  form->Close();
  EXPECT_TRUE(app.Terminated());
  ASSERT_EQ(sim.windows.MessageBoxes().size(), 1u);
  EXPECT_EQ(sim.windows.MessageBoxes()[0].text, "Failed to set data for 'Flags'.");
}

using RunLoop = support::SimTest;

TEST_F(RunLoop, ShowsTheMainFormOnlyWhenAsked) {
  for (bool showMainForm : {true, false}) {
    SCOPED_TRACE(showMainForm);
    // Each pass gets its own simulated world, so windows and queue contents of the first cannot
    // affect the second. It is declared before the application and therefore outlives it.
    support::ScopedSim world;
    vcl::TApplication application;
    application.Initialize();
    vcl::TForm* form = nullptr;
    application.CreateForm(form);
    bool shown = false;
    form->OnShow = [&](vcl::TObject*) { shown = true; };
    application.ShowMainForm = showMainForm;
    application.Run();  // the idle simulated queue ends the loop
    EXPECT_EQ(shown, showMainForm);
  }
}

// The main form's end-of-session query makes the application "closing"
// until WM_ENDSESSION; a cancel after an allowed query, and only that, is
// told to the form.
TEST_F(VclTest, AnEndOfSessionQueryClosesUntilTheEndAndACancelIsTold) {
  vcl::TForm* form = nullptr;
  app.CreateForm(form);
  // Created second, so it is not the main form; it shows that the session logic follows the main
  // form alone.
  vcl::TForm* other = nullptr;
  app.CreateForm(other);
  int queries = 0, cancels = 0;
  bool allow = true, closingInQuery = false;
  form->OnCloseQuery = [&](vcl::TObject*, bool& canClose) {
    ++queries;
    // Sampled inside the handler, since a refused query clears the flag again before SendMessageA
    // returns.
    closingInQuery = app.Closing();
    canClose = allow;
  };
  form->OnEndSessionCancelled = [&](vcl::TObject*) {
    ++cancels;
    EXPECT_FALSE(app.Closing()) << "told while still closing";
  };
  other->OnEndSessionCancelled = [&](vcl::TObject*) { ADD_FAILURE() << "not the main form"; };
  const Hwnd window = form->Handle();

  // Not asked: a cancel is nothing to this program.
  sim.windows.SendMessageA(window, kWmEndSession, 0, 0);
  EXPECT_EQ(cancels, 0);

  EXPECT_EQ(sim.windows.SendMessageA(window, kWmQueryEndSession, 0, 0), 1);
  // The application is already closing when the handler runs, so a handler can tell the end of the
  // session from an ordinary close.
  EXPECT_TRUE(closingInQuery);
  EXPECT_TRUE(app.Closing());
  EXPECT_FALSE(app.Terminated());
  // Asked again before the end (a close under way): allowed, not asked twice.
  EXPECT_EQ(sim.windows.SendMessageA(window, kWmQueryEndSession, 0, 0), 1);
  EXPECT_EQ(queries, 1);
  sim.windows.SendMessageA(window, kWmEndSession, 0, 0);
  // The cancel both clears the closing state and notifies the form. The state goes first, as the
  // check inside the handler requires.
  EXPECT_EQ(cancels, 1);
  EXPECT_FALSE(app.Closing());
  sim.windows.SendMessageA(window, kWmEndSession, 0, 0);
  EXPECT_EQ(cancels, 1) << "told once per query";

  // A refused query leaves the program as it was, and its cancel is not told.
  allow = false;
  EXPECT_EQ(sim.windows.SendMessageA(window, kWmQueryEndSession, 0, 0), 0);
  // Closing was true while the handler ran; the refusal has to take it back, or the program would
  // stay marked as closing.
  EXPECT_FALSE(app.Closing());
  sim.windows.SendMessageA(window, kWmEndSession, 0, 0);
  EXPECT_EQ(cancels, 1);

  // Another form's query has nothing to do with the program's end.
  EXPECT_EQ(sim.windows.SendMessageA(other->Handle(), kWmQueryEndSession, 0, 0), 1);
  EXPECT_FALSE(app.Closing());
  // If this cancel reached the form's handler, its ADD_FAILURE would fail the test.
  sim.windows.SendMessageA(other->Handle(), kWmEndSession, 0, 0);
}

TEST_F(VclTest, QueryEndSessionAnswersTheCloseQueryAndOnlyEndSessionEndsTheProgram) {
  vcl::TForm* form = nullptr;
  app.CreateForm(form);
  int queries = 0, destroyed = 0;
  bool allow = false;
  form->OnCloseQuery = [&](vcl::TObject*, bool& canClose) {
    ++queries;
    canClose = allow;
  };
  form->OnDestroy = [&](vcl::TObject*) { ++destroyed; };
  const Hwnd window = form->Handle();

  // The message result mirrors canClose: 0 refuses the end of the session and 1 agrees to it.
  // Agreeing destroys nothing yet.
  EXPECT_EQ(sim.windows.SendMessageA(window, kWmQueryEndSession, 0, 0), 0);
  allow = true;
  EXPECT_EQ(sim.windows.SendMessageA(window, kWmQueryEndSession, 0, 0), 1);
  EXPECT_EQ(queries, 2);

  // Another program refused: the session goes on, and so does this one.
  sim.windows.SendMessageA(window, kWmEndSession, 0, 0);
  EXPECT_FALSE(app.Terminated());
  EXPECT_TRUE(sim.journal.Calls("ExitProcess").empty());
  EXPECT_EQ(destroyed, 0);
  EXPECT_TRUE(sim.windows.HasWindow(window));
  EXPECT_EQ(app.MainForm(), form);

  // The form is destroyed inside its own message; dispatching keeps the
  // window procedure alive until the call returns.
  sim.windows.PostMessageA(window, kWmEndSession, 1, 0);
  sim.windows.PumpMessages();
  EXPECT_EQ(queries, 2);  // the close query is not asked again
  EXPECT_TRUE(app.Terminated());
  EXPECT_EQ(destroyed, 1);
  EXPECT_FALSE(sim.windows.HasWindow(window));
  EXPECT_TRUE(app.Components().empty());
  // Then the process ends, after everything is cleaned up.
  const int destroyWindow = Find(sim, "DestroyWindow(" + sim::Hex(window) + ")");
  const int exitProcess = Find(sim, "ExitProcess(0)");
  EXPECT_GT(exitProcess, destroyWindow);
  // Find gives -1 for a missing call. With this index at least 0, the comparison above also proves
  // that ExitProcess was found.
  EXPECT_GE(destroyWindow, 0);
}

TEST_F(VclTest, FinishCreationLoadsEachComponentInOrderThenRaisesOnCreate) {
  // Makes the loading step visible: it is an ordinary owned component whose override of Loaded
  // writes its name to the log.
  struct Probe : vcl::TComponent {
    Probe(vcl::TComponent* owner, std::vector<std::string>* log, std::string name)
        : vcl::TComponent(owner), log_(log) {
      SetName(std::move(name));
    }
    void Loaded() override { log_->push_back("loaded " + Name()); }
    // Points at the test's local vector, which ends before the fixture's application does, so
    // Loaded is the one place that writes through it.
    std::vector<std::string>* log_;
  };
  std::vector<std::string> log;
  vcl::TForm* form = nullptr;
  app.CreateForm(form);
  // Not deleted here: the form passed as owner takes the component over. Creation order decides
  // the order of the Loaded calls.
  new Probe(form, &log, "A");
  new Probe(form, &log, "B");
  // Logs before throwing, so the log proves that the handler ran and the message box proves that
  // its error was caught.
  form->OnCreate = [&](vcl::TObject*) {
    log.push_back("create");
    throw std::runtime_error("Invalid data type for 'Flags'");
  };
  form->FinishCreation();
  EXPECT_EQ(log, (std::vector<std::string>{"loaded A", "loaded B", "create"}));
  ASSERT_EQ(sim.windows.MessageBoxes().size(), 1u);  // an error in OnCreate is reported
}

// ---- controls on a form ----

class FormControlsTest : public VclTest {
 protected:
  vcl::TForm* form = nullptr;
  vcl::TPanel* panel = nullptr;
  vcl::TRxSpeedButton* button = nullptr;
  vcl::TImage* image = nullptr;
  int clicks = 0;

  void SetUp() override {
    VclTest::SetUp();
    app.CreateForm(form);
    // Everything below is placed for a 200 by 200 client area. In form coordinates the panel
    // covers 10 to 109 both ways, the image starts at 15, 70 and the button covers 10 to 99 across
    // and 150 to 174 down. The mouse and pixel tests depend on these numbers.
    form->SetDesignBounds(100, 100, 200, 200);
    form->SetColor(vcl::clBtnFace);
    panel = new vcl::TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(10, 10, 100, 100);
    panel->BevelOuter = vcl::bvLowered;
    panel->SetColor(vcl::clBlack);
    // Owner and parent are separate: the owner controls lifetime, the parent placement. The
    // image's coordinates are relative to the panel.
    image = new vcl::TImage(panel);
    image->SetParent(panel);
    // Set before the picture, so the 1 by 1 bounds grow to the picture's 20 by 10. Without that
    // growth the points tested at 20, 75 and 16, 71 would miss the image.
    image->AutoSize = true;
    image->SetBounds(5, 60, 1, 1);
    image->SetPicture(Pixels{20, 10, std::vector<DWord>(200, 0x0000FF)});
    image->Cursor = vcl::crHandPoint;
    button = new vcl::TRxSpeedButton(form);
    button->SetParent(form);
    button->SetBounds(10, 150, 90, 25);
    button->Caption = "Hide";
    button->OnClick = [this](vcl::TObject*) { ++clicks; };
  }

  // Sends to the form's window in client coordinates, leaving the form to find the control under
  // the point. Point puts x in the low word and y in the high word: 20, 160 becomes 0x00A00014.
  void Mouse(DWord msg, int x, int y) {
    sim.windows.SendMessageA(form->Handle(), msg, 0, Point(x, y));
  }
};

TEST_F(FormControlsTest, AClickIsAPressAndAReleaseOnTheSameControl) {
  // The button ends at x 99, so 20, 160 and 80, 170 are on it, while 150, 160 is beside it at the
  // same height.
  struct Case {
    const char* name;
    int downX, downY, upX, upY, clicks;
  } cases[] = {
      {"press and release on the button", 20, 160, 80, 170, 1},
      {"released elsewhere", 20, 160, 150, 160, 0},
      {"pressed elsewhere", 150, 160, 20, 160, 0},
      {"on the form only", 150, 20, 150, 20, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture lives through all cases, so the counter restarts for each.
    clicks = 0;
    Mouse(kWmLButtonDown, c.downX, c.downY);
    Mouse(kWmLButtonUp, c.upX, c.upY);
    EXPECT_EQ(clicks, c.clicks);
    // Holds for a release elsewhere too: the button must not stay pressed when no click results.
    EXPECT_FALSE(button->Down);
  }
}

TEST_F(FormControlsTest, TheButtonLooksPressedWhileHeldOverIt) {
  Mouse(kWmLButtonDown, 20, 160);
  EXPECT_TRUE(button->Down);
  // Leaving the button lifts it but does not forget the press; coming back presses it again and
  // the release still counts as a click.
  Mouse(kWmMouseMove, 150, 160);
  EXPECT_FALSE(button->Down);
  Mouse(kWmMouseMove, 30, 160);
  EXPECT_TRUE(button->Down);
  Mouse(kWmLButtonUp, 30, 160);
  EXPECT_FALSE(button->Down);
  EXPECT_EQ(clicks, 1);
}

TEST_F(FormControlsTest, AClickHandlerErrorIsReportedAndTheFormGoesOn) {
  button->OnClick = [](vcl::TObject*) { throw std::runtime_error("Failed to create key Run"); };
  Mouse(kWmLButtonDown, 20, 160);
  Mouse(kWmLButtonUp, 20, 160);
  ASSERT_EQ(sim.windows.MessageBoxes().size(), 1u);
  EXPECT_EQ(sim.windows.MessageBoxes()[0].text, "Failed to create key Run.");
  button->OnClick = [this](vcl::TObject*) { ++clicks; };
  // A second full press shows that the throwing handler left no half-finished press behind.
  Mouse(kWmLButtonDown, 20, 160);
  Mouse(kWmLButtonUp, 20, 160);
  EXPECT_EQ(clicks, 1);
}

TEST_F(FormControlsTest, TheHandCursorShowsOverHandPointControlsOnly) {
  // Less the panel's 10, 10 and the image's 5, 60, this is point 5, 5 of the image, so the search
  // has to go down two levels.
  Mouse(kWmMouseMove, 20, 75);  // on the image, inside the panel
  EXPECT_EQ(sim.journal.Calls("SetCursor").size(), 1u);
  EXPECT_EQ(sim.windows.CursorShown(), kIdcHand);
  // Clears the call above so the counts below start from zero.
  sim.journal.Clear();
  Mouse(kWmMouseMove, 60, 30);  // on the panel
  sim.windows.SendMessageA(form->Handle(), kWmSetCursor, form->Handle(), 1);
  EXPECT_TRUE(sim.journal.Calls("SetCursor").empty());
  Mouse(kWmMouseMove, 20, 75);
  sim.windows.SendMessageA(form->Handle(), kWmSetCursor, form->Handle(), 1);
  // Two calls: one for the move and one for the cursor message, which must also set the hand or it
  // would be lost.
  EXPECT_EQ(sim.journal.Calls("SetCursor").size(), 2u);
  EXPECT_EQ(sim.windows.CursorShown(), kIdcHand);
}

TEST_F(FormControlsTest, PaintingDrawsPanelBevelImageAndButton) {
  form->Show();
  // Show leaves the painting to the message queue, so the picture is complete after pumping.
  sim.windows.PumpMessages();
  const Pixels shot = sim.gdi.WindowPicture(form->Handle());
  const DWord face = sim.windows.GetSysColor(kColorBtnFace);
  const DWord shadow = sim.windows.GetSysColor(kColorBtnShadow);
  const DWord highlight = sim.windows.GetSysColor(kColorBtnHighlight);
  EXPECT_EQ(shot.At(150, 20), face);        // the form
  EXPECT_EQ(shot.At(50, 50), 0x000000u);    // inside the black panel
  EXPECT_EQ(shot.At(10, 10), shadow);       // lowered: dark at top left
  // The last pixel inside the panel: 10 + 100 - 1 = 109. The button's far corner below follows
  // likewise: 10 + 90 - 1 = 99 and 150 + 25 - 1 = 174.
  EXPECT_EQ(shot.At(109, 109), highlight);  // light at bottom right
  EXPECT_EQ(shot.At(16, 71), 0x0000FFu);    // the picture at panel (5, 60)
  EXPECT_EQ(shot.At(20, 12 + 150), face);   // the button's face
  EXPECT_EQ(shot.At(10, 150), highlight);   // raised when up
  EXPECT_EQ(shot.At(99, 174), shadow);
  bool caption = false;
  // The flag stays false when the text was never drawn, so one check covers both the drawing and
  // its centring.
  for (const auto& t : sim.gdi.TextCalls())
    if (t.text == "Hide") caption = (t.flags & kDtCenter) != 0;
  EXPECT_TRUE(caption);

  Mouse(kWmLButtonDown, 20, 160);
  // The press changes the button's look through a repaint, which again needs the queue to run.
  sim.windows.PumpMessages();
  const Pixels pressed = sim.gdi.WindowPicture(form->Handle());
  EXPECT_EQ(pressed.At(10, 150), shadow);  // pressed: the edge turns over
  EXPECT_EQ(pressed.At(99, 174), highlight);
}

TEST_F(FormControlsTest, LabelsDrawEachLineWithTheirAlignmentFontColourAndBack) {
  auto* label = new vcl::TLabel(form);
  label->SetParent(panel);
  label->SetBounds(10, 10, 80, 40);
  label->Alignment = vcl::taCenter;
  label->Font()->SetColor(vcl::clWhite);
  label->Caption = "one\ntwo";
  auto* opaque = new vcl::TLabel(form);
  opaque->SetParent(form);
  opaque->SetBounds(120, 10, 50, 20);
  // Giving the label a colour makes it fill its background; the first label has none of its own
  // and stays transparent.
  opaque->SetColor(0x00123456);
  opaque->Caption = "x";
  form->Show();
  sim.windows.PumpMessages();

  std::vector<const sim::TextCall*> lines;
  for (const auto& t : sim.gdi.TextCalls())
    if (t.text == "one" || t.text == "two") lines.push_back(&t);
  // One draw call per line of the caption. The exact count also guards the indexing below.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0]->flags & kDtCenter);
  EXPECT_EQ(lines[0]->textColor, 0xFFFFFFu);
  // The rectangle may be absent from a text call, so it is tested before it is dereferenced.
  ASSERT_TRUE(lines[0]->rect && lines[1]->rect);
  EXPECT_EQ(lines[0]->rect->left, 20);  // panel (10) + label (10)
  EXPECT_GT(lines[1]->rect->top, lines[0]->rect->top);
  EXPECT_EQ(lines[0]->bkMode, kTransparent);

  const Pixels shot = sim.gdi.WindowPicture(form->Handle());
  // Near the label's lower left corner, clear of the centred text. The next point, 168, 28, is
  // likewise near the corner of a label ending at 169, 29.
  EXPECT_EQ(shot.At(21, 48), 0x000000u);     // transparent: the panel shows through
  EXPECT_EQ(shot.At(168, 28), 0x00123456u);  // opaque: its own colour
}

TEST_F(VclTest, ControlsTakeTheParentsFontAndColourWhenPlaced) {
  vcl::TForm* form = nullptr;
  app.CreateForm(form);
  form->SetColor(vcl::clBtnFace);
  form->Font()->SetName("Tahoma");
  auto* panel = new vcl::TPanel(form);
  // Set before the panel has a parent: a colour already chosen survives the placing, whereas the
  // untouched font is taken from the form.
  panel->SetColor(vcl::clBlack);  // its own colour stays
  panel->SetParent(form);
  auto* inherits = new vcl::TLabel(form);
  inherits->SetParent(panel);
  auto* own = new vcl::TLabel(form);
  // Changing one attribute makes the whole font the label's own, so its name stays at the default
  // rather than becoming Tahoma.
  own->Font()->SetColor(vcl::clWhite);
  own->SetParent(panel);
  EXPECT_EQ(panel->Color(), vcl::clBlack);
  EXPECT_EQ(panel->Font()->Name(), "Tahoma");
  // Black comes from the panel, the parent; the form, although the owner, has another colour.
  EXPECT_EQ(inherits->Color(), vcl::clBlack);
  EXPECT_EQ(inherits->Font()->Name(), "Tahoma");
  EXPECT_FALSE(own->ParentFont);
  EXPECT_EQ(own->Font()->Color(), vcl::clWhite);
  EXPECT_EQ(own->Font()->Name(), "MS Sans Serif");
}

TEST_F(VclTest, LabelPropertiesAreReachableByName) {
  vcl::TForm* form = nullptr;
  app.CreateForm(form);
  auto* label = new vcl::TLabel(form);
  label->SetParent(form);
  // The three lookups differ in case from one another because property names are matched without
  // regard to case.
  const vcl::TPropInfo* color = label->FindProperty("color");
  const vcl::TPropInfo* transparent = label->FindProperty("Transparent");
  const vcl::TPropInfo* font = label->FindProperty("FONT");
  ASSERT_TRUE(color && transparent && font);
  // Ordinals are signed 32-bit values, hence the cast of the colour constant.
  EXPECT_EQ(color->getOrdinal(), static_cast<std::int32_t>(vcl::clBtnFace));
  transparent->setOrdinal(1);
  EXPECT_TRUE(label->Transparent());
  // An object property hands out the label's own font rather than a copy, so changes made through
  // it affect the label.
  EXPECT_EQ(font->getObject(), label->Font());
}

// ---- colour dialog ----

TEST_F(VclTest, TheColourDialogChangesItsColourOnlyOnOk) {
  vcl::TColorDialog dialog(nullptr);
  EXPECT_EQ(dialog.Color, vcl::clBlack);

  // An answer stands for OK with that colour; an empty one stands for Cancel.
  sim.menus.chooseColorAnswer = 0x00123456;
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.Color, 0x00123456);

  sim.menus.chooseColorAnswer.reset();  // Cancel
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.Color, 0x00123456);

  // Owned by the application, preset to the current colour, nothing else.
  const auto calls = sim.journal.Calls("ChooseColorA");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], "ChooseColorA(" + sim::Hex(app.Handle()) + ", 0x1, 0x0)");
  // The last argument is the starting colour: black the first time, then the colour accepted by
  // the first Execute.
  EXPECT_EQ(calls[1], "ChooseColorA(" + sim::Hex(app.Handle()) + ", 0x1, 0x123456)");
}

TEST_F(VclTest, TheColourDialogStartsAtASystemColoursValue) {
  vcl::TColorDialog dialog(nullptr);
  dialog.Color = vcl::clBtnFace;
  sim.menus.chooseColorAnswer.reset();
  dialog.Execute();
  const auto calls = sim.journal.Calls("ChooseColorA");
  ASSERT_EQ(calls.size(), 1u);
  // A system colour constant is not a colour value, so it is looked up for the dialog. After the
  // cancel the property still holds the constant, not the value looked up.
  EXPECT_EQ(calls[0], "ChooseColorA(" + sim::Hex(app.Handle()) + ", 0x1, " +
                          sim::Hex(sim.windows.GetSysColor(kColorBtnFace)) + ")");
  EXPECT_EQ(dialog.Color, vcl::clBtnFace);
}

// ---- tray icon ----

class TrayIconTest : public VclTest {
 protected:
  vcl::TForm* form = nullptr;
  vcl::TCoolTrayIcon* tray = nullptr;
  vcl::TRxPopupMenu* menu = nullptr;
  int chosen = 0;

  void SetUp() override {
    VclTest::SetUp();
    app.CreateForm(form);
    menu = new vcl::TRxPopupMenu(form);
    auto* item = new vcl::TMenuItem(form);
    item->Caption = "Close";
    item->OnClick = [this](vcl::TObject*) { ++chosen; };
    menu->Items()->Add(item);
    tray = new vcl::TCoolTrayIcon(form);
    tray->PopupMenu = menu;
    // The tray settings come before FinishCreation, because that call loads the component and the
    // settings take effect then.
    tray->StartMinimized = true;
    tray->MinimizeToTray = true;
    tray->SetIcon(Pixels{2, 2, std::vector<DWord>(4, 0x00FF00)}, 0xFFFFFF);
    form->FinishCreation();
  }

  void Notify(DWord mouseMessage) {
    // Imitates the shell's callback: the icon's id 1 in wParam and the mouse message in lParam,
    // sent to the tray component's own window.
    sim.windows.SendMessageA(tray->WindowHandle(), vcl::TCoolTrayIcon::kCallbackMessage, 1,
                             static_cast<LParam>(mouseMessage));
  }
};

TEST_F(TrayIconTest, StartsMinimisedWithTheApplicationWindowHiddenAndTheIconAdded) {
  EXPECT_FALSE(app.ShowMainForm);
  const int hide = Find(sim, "ShowWindow(" + sim::Hex(app.Handle()) + ", 0)");
  const int add = Find(sim, "Shell_NotifyIconA(NIM_ADD");
  // Ruling out -1 first matters: otherwise an icon added without any hiding would pass the order
  // check.
  ASSERT_GE(hide, 0);
  EXPECT_GT(add, hide);
  EXPECT_FALSE(sim.windows.IsWindowVisible(app.Handle()));

  const auto icons = sim.menus.TrayIcons();
  ASSERT_EQ(icons.size(), 1u);
  EXPECT_EQ(icons[0].hwnd, tray->WindowHandle());
  // The icon uses a separate window, so its callbacks do not mix with the messages of the
  // application or the form.
  EXPECT_NE(icons[0].hwnd, app.Handle());
  EXPECT_NE(icons[0].hwnd, form->Handle());
  EXPECT_EQ(icons[0].uID, 1u);
  EXPECT_EQ(icons[0].uFlags, kNifMessage | kNifIcon | kNifTip);
  EXPECT_EQ(icons[0].uCallbackMessage, vcl::TCoolTrayIcon::kCallbackMessage);
  EXPECT_NE(icons[0].hIcon, 0u);
  EXPECT_EQ(icons[0].szTip, "");
  EXPECT_FALSE(sim.windows.IsWindowVisible(tray->WindowHandle()));
}

TEST_F(TrayIconTest, TheRightButtonOpensTheMenuFromTheForegroundForm) {
  sim.windows.cursorPos = win::Point{1010, 755};
  // The simulated menu returns this command as the user's choice, which must lead to the item's
  // OnClick.
  sim.menus.trackPopupMenuAnswer = static_cast<int>(menu->Items()->Items()[0]->Command());
  sim.journal.Clear();
  Notify(kWmRButtonDown);
  Notify(kWmRButtonUp);

  const std::string formHex = sim::Hex(form->Handle());
  // Each search starts at the previous hit, which fixes the order. Windows needs the owner in the
  // foreground for the menu to close on a click elsewhere, and an empty message posted afterwards.
  const int foreground = Find(sim, "SetForegroundWindow(" + formHex + ")");
  const int track = Find(sim, "TrackPopupMenu(", foreground);
  const int post = Find(sim, "PostMessageA(" + formHex + ", 0x0, 0x0, 0x0)", track);
  ASSERT_GE(foreground, 0);
  ASSERT_GT(track, foreground);
  ASSERT_GT(post, track);
  EXPECT_NE(sim.journal.Lines()[track].args.find("1010, 755"), std::string::npos);
  EXPECT_EQ(sim.journal.Calls("TrackPopupMenu").size(), 1u);  // one press, one menu
  EXPECT_EQ(chosen, 1);
}

TEST_F(TrayIconTest, TheLeftButtonAndTheRightButtonsReleaseOpenNothing) {
  sim.journal.Clear();
  for (DWord m : {kWmLButtonDown, kWmLButtonUp, kWmLButtonDblClk, kWmMouseMove, kWmRButtonUp})
    Notify(m);
  EXPECT_TRUE(sim.journal.Calls("TrackPopupMenu").empty());
  EXPECT_TRUE(sim.journal.Calls("SetForegroundWindow").empty());
}

TEST_F(TrayIconTest, MinimisingHidesTheApplicationWindowAndTheMainFormToTheTray) {
  form->Show();
  // The application starts with its window hidden, so both form and application are brought up
  // first; otherwise the checks after Minimize would prove nothing.
  app.Restore();
  ASSERT_TRUE(sim.windows.IsWindowVisible(app.Handle()));
  app.Minimize();
  EXPECT_TRUE(app.IsMinimized());
  EXPECT_FALSE(sim.windows.IsWindowVisible(app.Handle()));
  EXPECT_FALSE(form->Showing());
  // Minimising neither removes the icon nor adds a second one.
  EXPECT_EQ(sim.menus.TrayIcons().size(), 1u);

  // Showing the form again and restoring brings both back.
  form->Show();
  app.Restore();
  EXPECT_TRUE(form->Showing());
  EXPECT_TRUE(sim.windows.IsWindowVisible(app.Handle()));
  EXPECT_FALSE(app.IsMinimized());
}

TEST_F(TrayIconTest, AMinimisePostedToTheApplicationWindowGoesToTheTray) {
  form->Show();
  // Takes the path of a click on the taskbar button: through the application window's procedure,
  // not by a direct call to Minimize.
  sim.windows.PostMessageA(app.Handle(), kWmSysCommand, kScMinimize, 0);
  sim.windows.PumpMessages();
  EXPECT_TRUE(app.IsMinimized());
  EXPECT_FALSE(sim.windows.IsWindowVisible(app.Handle()));
  EXPECT_FALSE(form->Showing());
}

TEST_F(TrayIconTest, DestructionRemovesTheIconAndGivesTheWindowProcedureBack) {
  // Read before the delete, as the component cannot be asked afterwards.
  const Hwnd trayWindow = tray->WindowHandle();
  form->Show();
  delete tray;
  EXPECT_TRUE(sim.menus.TrayIcons().empty());
  // The searched text stops after the id because the journal line goes on with more fields.
  EXPECT_GE(Find(sim, "Shell_NotifyIconA(NIM_DELETE, {hwnd " + sim::Hex(trayWindow) + ", uID 1"),
            0);
  EXPECT_FALSE(sim.windows.HasWindow(trayWindow));
  // Without the icon a minimised application keeps its taskbar button.
  app.Minimize();
  // If the component's handling were still attached, this minimise would hide the window and run
  // on a deleted object.
  EXPECT_TRUE(sim.windows.IsWindowVisible(app.Handle()));
}

TEST_F(TrayIconTest, ClosingTheMainFormRemovesTheIcon) {
  form->Close();
  // The icon and the owned components are checked once the loop has returned, not straight after
  // Close.
  app.Run();
  EXPECT_TRUE(sim.menus.TrayIcons().empty());
  EXPECT_TRUE(app.Components().empty());
}

}  // namespace
