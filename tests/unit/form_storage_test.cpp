// The settings store on a small form: the registry layout value by value,
// the texts of each kind, the load rules, the placement, the errors and when
// it loads and saves.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <regex>

#include "components/formstorage.h"
#include "platform/sim/sim_windows.h"
#include "tests/support/journal_names.h"
#include "tests/support/sim_test.h"
#include "components/application.h"
#include "components/registry.h"
#include "tests/unit/storage_form.h"

using namespace win;
using storage_test::StorageForm;

namespace {

// The parent key that a load creates when it is missing. Deleting this tree, as the table tests do
// on each pass, also removes the section below it.
const char kKey[] = "HKCU\\Software\\Quillaro";
// The section holding the values is a subkey named with the same text as the title that SetUp
// gives the application. A load leaves it uncreated, and a save creates it.
const char kSection[] = "HKCU\\Software\\Quillaro\\Nimbrel! 2000";

// The values of the stored properties as the form gives them, in the order
// they are written.
const std::vector<std::pair<std::string, std::string>> kPropertyValues = {
    {"OstrelinAutostart1_autostart", "False"},
    {"ShowArrows1_Checked", "False"},
    {"Enable_Checked", "False"},
    {"Force1_Checked", "False"},
    {"Poweroff1_Checked", "False"},
    {"ApplicationSwitchbarvisible1_Checked", "True"},
    {"Quicklaunchvisible1_Checked", "True"},
    {"Startbuttonvisible1_Checked", "True"},
    {"TrayClockVisible1_Checked", "True"},
    {"Showdesktop1_Checked", "True"},
    {"lblIcon_Color", "-2147483633"},
    {"lblIcon_FontCharset", "1"},
    {"lblIcon_FontColor", "-2147483640"},
    {"lblIcon_FontHeight", "-11"},
    {"lblIcon_FontName", "MS Sans Serif"},
    {"lblIcon_FontPitch", "fpDefault"},
    {"lblIcon_FontSize", "8"},
    {"lblIcon_FontStyle", "[]"},
    {"lblIcon_Transparent", "True"},
    {"ApplytoActivedesktop1_Checked", "False"},
    {"Transparent1_Checked", "True"},
};

// Holds one application and at most one form at a time. Tests put values into the simulated
// registry, run a load or save through the form's FormStorage1, then check the form, the registry
// or the journal of calls.
class FormStorageTest : public support::SimTest {
 protected:
  std::unique_ptr<vcl::TApplication> app;
  // Owned by the fixture through a plain pointer and deleted by Destroy or TearDown. It is null
  // whenever no form exists.
  StorageForm* form = nullptr;

  void SetUp() override {
    app = std::make_unique<vcl::TApplication>();
    app->Initialize();
    app->SetTitle("Nimbrel! 2000");
  }
  // The form was built on the application's pointer, so it goes first. Deleting it can itself save
  // settings, which needs the application and the simulated registry still in place. After Destroy
  // the pointer is null and the delete does nothing.
  void TearDown() override {
    delete form;
    form = nullptr;
    app.reset();
  }

  // Overwrites the pointer without deleting the earlier form, so a test that needs a second one
  // must call Destroy first. A null `lines` leaves the form with its usual list of stored
  // properties, while a pointer to an empty vector means no stored properties at all.
  StorageForm& Make(const std::vector<std::string>* lines = nullptr) {
    form = new StorageForm(app.get(), lines);
    return *form;
  }
  // Ends the form in the middle of a test, which is how the save made at destruction is observed.
  // References returned by Make dangle afterwards. Clearing the pointer keeps TearDown from
  // deleting the form twice.
  void Destroy() {
    delete form;
    form = nullptr;
  }
  void Store(const std::string& name, const std::string& text) {
    sim.registry.SetString(kSection, name, text);
  }
  std::optional<std::string> Stored(const std::string& name) const {
    return sim.registry.String(kSection, name);
  }
  // Names of the values written, in order.
  std::vector<std::string> Written() const {
    std::vector<std::string> names;
    for (const auto& c : sim.journal.Lines()) {
      if (c.name != "RegSetValueExA") continue;
      std::smatch m;
      std::regex_search(c.args, m, std::regex("^[^,]+, \"([^\"]*)\""));
      // Skips the first argument, the key handle, and captures the quoted text after it: from `k5,
      // "FormVersion", 1, "0", 2` it takes FormVersion. Names with brackets such as
      // MinMaxPos(1024x768) come through whole because only the quotes delimit them.
      names.push_back(m[1]);
    }
    return names;
  }
  // Asks the simulated window manager rather than the form, so it shows what the window was really
  // given. A form must exist.
  WindowPlacement Placement() {
    WindowPlacement wp;
    sim.windows.GetWindowPlacement(form->Handle(), &wp);
    return wp;
  }
  // Builds the text form of a stored point pair or rectangle, with commas and no blanks: 1, 2, 3,
  // 4 gives "1,2,3,4".
  static std::string Quad(int a, int b, int c, int d) {
    return std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "," +
           std::to_string(d);
  }
};

// The registry calls of the journal with key handles named by their order of
// appearance, so the pattern can be compared as text.
std::vector<std::string> RegistryPattern(const sim::SimWindows& sim) {
  // Created and opened keys share one numbering, so k1, k2 and so on follow the order in which
  // handles appear across both calls. With results on, a call that yields a handle ends in "->
  // k1", and later calls can be matched to it.
  support::JournalNaming naming;
  naming.sources = {{"RegCreateKeyExA", "k#"}, {"RegOpenKeyExA", "k#"}};
  naming.callPrefix = "Reg";
  naming.withResults = true;
  return support::NamedJournal(sim.journal.Lines(), naming);
}

// With an empty registry the load still creates the parent key, but not the section, and each
// property ends with its designed value.
TEST_F(FormStorageTest, FirstStartCreatesTheKeyOnlyAndRunsEverySetter) {
  auto& f = Make();
  f.FormStorage1->RestoreSettings();
  EXPECT_TRUE(sim.registry.KeyExists(kKey));
  EXPECT_TRUE(sim.registry.SubkeyNames(kKey).empty());
  EXPECT_TRUE(f.Showdesktop1->Checked());
  EXPECT_TRUE(f.Transparent1->Checked());
  EXPECT_FALSE(f.ShowArrows1->Checked());
  EXPECT_TRUE(f.lblIcon->Transparent());
  EXPECT_EQ(f.lblIcon->Color(), vcl::clBtnFace);
  EXPECT_EQ(f.lblIcon->Font()->Color(), vcl::clWindowText);
  // Nothing stored: the autostart flag is set to what it already was.
  EXPECT_EQ(f.OstrelinAutostart1->writes, std::vector<bool>{false});
  EXPECT_TRUE(f.FormStorage1->Restored());
  EXPECT_FALSE(f.FormStorage1->Saved());
}

// Nine values about the form come first, then the 21 stored properties, which makes 30. No control
// is active here, so there is no ActiveControl value.
TEST_F(FormStorageTest, SaveWritesThirtyValuesInOrderWithTheirTexts) {
  auto& f = Make();
  f.FormStorage1->RestoreSettings();
  // Read after the load, because the load itself moves the maximised position to -4,-4, and before
  // the save, which should store exactly this placement.
  const WindowPlacement wp = Placement();
  sim.journal.Clear();
  f.FormStorage1->SaveSettings();

  // Both positions are written twice, first under a name with the screen size and then under the
  // plain name. The sized name serves a later start at the same resolution and the plain one is
  // the fallback for other resolutions.
  std::vector<std::pair<std::string, std::string>> expected = {
      {"FormVersion", "0"},
      {"Flags", "0"},
      {"ShowCmd", std::to_string(wp.showCmd)},
      {"PixelsPerInch", "96"},
      {"MinMaxPos(1024x768)", Quad(wp.ptMinPosition.x, wp.ptMinPosition.y, -4, -4)},
      {"MinMaxPos", Quad(wp.ptMinPosition.x, wp.ptMinPosition.y, -4, -4)},
      {"NormPos(1024x768)", Quad(wp.rcNormalPosition.left, wp.rcNormalPosition.top,
                                 wp.rcNormalPosition.right, wp.rcNormalPosition.bottom)},
      {"NormPos", Quad(wp.rcNormalPosition.left, wp.rcNormalPosition.top, wp.rcNormalPosition.right,
                       wp.rcNormalPosition.bottom)},
      {"Visible", "0"},
  };
  expected.insert(expected.end(), kPropertyValues.begin(), kPropertyValues.end());
  ASSERT_EQ(expected.size(), 30u);

  std::vector<std::string> names;
  for (const auto& [name, text] : expected) {
    names.push_back(name);
    auto v = sim.registry.Value(kSection, name);
    ASSERT_TRUE(v) << name;
    EXPECT_EQ(v->type, kRegSz) << name;
    // The data includes the terminating null, so "0" is stored as two bytes.
    EXPECT_EQ(v->data, text + '\0') << name;
  }
  // Comparing the whole list checks the order and also that no value was written twice or in
  // addition.
  EXPECT_EQ(Written(), names);
  EXPECT_EQ(sim.registry.ValueNames(kSection).size(), 30u);
  // The designed window: where the form was placed, normal, hidden.
  EXPECT_EQ(wp.rcNormalPosition.left, 254);
  EXPECT_EQ(wp.rcNormalPosition.top, 155);
  EXPECT_TRUE(f.FormStorage1->Saved());
}

TEST_F(FormStorageTest, AnActiveControlIsTheThirtyFirstValue) {
  auto& f = Make();
  f.FormStorage1->RestoreSettings();
  f.SetActiveControl(f.Edit1);
  ASSERT_EQ(f.ActiveControl(), f.Edit1);
  sim.journal.Clear();
  f.FormStorage1->SaveSettings();
  EXPECT_EQ(Stored("ActiveControl"), "Edit1");
  EXPECT_EQ(sim.registry.ValueNames(kSection).size(), 31u);
  // Positions 0 to 7 are FormVersion, Flags, ShowCmd, PixelsPerInch and the four position values,
  // so the active control lands at 8 and pushes Visible to 9.
  const auto w = Written();
  ASSERT_GE(w.size(), 10u);
  EXPECT_EQ(w[8], "ActiveControl");  // after the placement, before "Visible"
  EXPECT_EQ(w[9], "Visible");
}

// Pins the exact sequence of registry calls for one load and one save, with the options and the
// property list emptied so that the pattern stays short.
TEST_F(FormStorageTest, RegistryAccessPattern) {
  const std::vector<std::string> lines;  // no stored properties
  auto& f = Make(&lines);
  f.FormStorage1->Options = 0;  // only "FormVersion" and "Visible"
  // The section has to exist before the load. Without it the load would stop at the parent key and
  // make no queries, as the test after this one shows.
  Store("FormVersion", "0");
  sim.journal.Clear();
  f.FormStorage1->RestoreSettings();
  f.FormStorage1->SaveSettings();
  // Each read is a pair of queries, the first without a buffer and the second with one. The load
  // keeps one section handle for its reads, while the save goes through create, close, open, set
  // and close again for each value under a single parent handle.
  const std::vector<std::string> expected = {
      // load: the key opened with create, one read through the section
      "RegCreateKeyExA(HKEY_CURRENT_USER, \"Software\\Quillaro\", 0, 0xF003F) -> k1",
      "RegOpenKeyExA(k1, \"Nimbrel! 2000\", 0, 0x20019) -> k2",
      "RegQueryValueExA(k2, \"FormVersion\", NULL)",
      "RegQueryValueExA(k2, \"FormVersion\", buffer)",
      "RegCloseKey(k2)",
      "RegCloseKey(k1)",
      // save: create then open the section for every value
      "RegCreateKeyExA(HKEY_CURRENT_USER, \"Software\\Quillaro\", 0, 0xF003F) -> k3",
      "RegCreateKeyExA(k3, \"Nimbrel! 2000\", 0, 0xF003F) -> k4",
      "RegCloseKey(k4)",
      "RegOpenKeyExA(k3, \"Nimbrel! 2000\", 0, 0xF003F) -> k5",
      "RegSetValueExA(k5, \"FormVersion\", 1, \"0\", 2)",
      "RegCloseKey(k5)",
      "RegCreateKeyExA(k3, \"Nimbrel! 2000\", 0, 0xF003F) -> k6",
      "RegCloseKey(k6)",
      "RegOpenKeyExA(k3, \"Nimbrel! 2000\", 0, 0xF003F) -> k7",
      "RegSetValueExA(k7, \"Visible\", 1, \"0\", 2)",
      "RegCloseKey(k7)",
      "RegCloseKey(k3)",
  };
  EXPECT_EQ(RegistryPattern(sim), expected);
}

// Without the section the load asks for no values and writes none. The form simply keeps its
// defaults.
TEST_F(FormStorageTest, MissingSectionGivesDefaultsWithoutQueries) {
  auto& f = Make();
  sim.journal.Clear();
  f.FormStorage1->RestoreSettings();
  EXPECT_TRUE(sim.journal.Calls("RegQueryValueExA").empty());
  EXPECT_TRUE(sim.journal.Calls("RegSetValueExA").empty());
}

// ---- the load rules, one stored value at a time ----

struct LoadCase {
  const char* what;
  const char* name;
  std::optional<std::string> text;  // nullopt: nothing stored
  // Runs on the new form before the load. It sets a value that differs from the designed one where
  // a case must tell "kept as it was" from "reset".
  std::function<void(StorageForm&)> arrange;
  std::function<void(StorageForm&)> check;
};

TEST_F(FormStorageTest, LoadRules) {
  using F = StorageForm;
  const auto none = [](F&) {};
  // Unreadable text has a different result for each kind. A Boolean or an enumeration keeps the
  // value it had, an integer or colour becomes 0, and a set becomes empty. For example, "1" leaves
  // ShowArrows1 unchecked, "yes" leaves Showdesktop1 checked, and "4294967295" gives 0 because it
  // does not fit a signed 32-bit number.
  const std::vector<LoadCase> cases = {
      {"Boolean lower case", "Showdesktop1_Checked", "false", none,
       [](F& f) { EXPECT_FALSE(f.Showdesktop1->Checked()); }},
      {"Boolean upper case", "ShowArrows1_Checked", "TRUE", none,
       [](F& f) { EXPECT_TRUE(f.ShowArrows1->Checked()); }},
      {"Boolean mixed case", "ShowArrows1_Checked", "true", none,
       [](F& f) { EXPECT_TRUE(f.ShowArrows1->Checked()); }},
      {"Boolean with blanks", "ShowArrows1_Checked", " True ", none,
       [](F& f) { EXPECT_TRUE(f.ShowArrows1->Checked()); }},
      {"Boolean with a tab and a newline", "Force1_Checked", "\tTrue\r\n", none,
       [](F& f) { EXPECT_TRUE(f.Force1->Checked()); }},
      {"Boolean 1", "ShowArrows1_Checked", "1", none,
       [](F& f) { EXPECT_FALSE(f.ShowArrows1->Checked()); }},
      {"Boolean yes", "Showdesktop1_Checked", "yes", none,
       [](F& f) { EXPECT_TRUE(f.Showdesktop1->Checked()); }},
      {"Boolean empty", "Showdesktop1_Checked", "", none,
       [](F& f) { EXPECT_TRUE(f.Showdesktop1->Checked()); }},
      {"autostart stored True", "OstrelinAutostart1_autostart", "True", none,
       [](F& f) { EXPECT_EQ(f.OstrelinAutostart1->writes, std::vector<bool>{true}); }},
      {"autostart not stored", "OstrelinAutostart1_autostart", std::nullopt,
       [](F& f) { f.OstrelinAutostart1->value = true; },
       [](F& f) { EXPECT_EQ(f.OstrelinAutostart1->writes, std::vector<bool>{true}); }},
      {"autostart unreadable", "OstrelinAutostart1_autostart", "maybe", none,
       [](F& f) { EXPECT_TRUE(f.OstrelinAutostart1->writes.empty()); }},
      {"colour white", "lblIcon_Color", "16777215", none,
       [](F& f) { EXPECT_EQ(f.lblIcon->Color(), 0xFFFFFF); }},
      {"colour system, negative", "lblIcon_Color", "-2147483640", none,
       [](F& f) { EXPECT_EQ(f.lblIcon->Color(), vcl::clWindowText); }},
      {"colour as identifier", "lblIcon_Color", "clWhite", none,
       [](F& f) { EXPECT_EQ(f.lblIcon->Color(), 0); }},
      {"colour empty", "lblIcon_Color", "", none, [](F& f) { EXPECT_EQ(f.lblIcon->Color(), 0); }},
      {"colour out of 32 bits", "lblIcon_FontColor", "4294967295", none,
       [](F& f) { EXPECT_EQ(f.lblIcon->Font()->Color(), 0); }},
      {"colour with a trailing word", "lblIcon_FontColor", "255 px", none,
       [](F& f) { EXPECT_EQ(f.lblIcon->Font()->Color(), 0); }},
      {"set with blanks", "lblIcon_FontStyle", "[fsBold, fsItalic]", none,
       [](F& f) {
         EXPECT_EQ(f.lblIcon->Font()->Style(),
                   vcl::StyleBit(vcl::fsBold) | vcl::StyleBit(vcl::fsItalic));
       }},
      {"set in any case and order", "lblIcon_FontStyle", "[FSSTRIKEOUT,fsbold]", none,
       [](F& f) {
         EXPECT_EQ(f.lblIcon->Font()->Style(),
                   vcl::StyleBit(vcl::fsBold) | vcl::StyleBit(vcl::fsStrikeOut));
       }},
      {"set of unknown words", "lblIcon_FontStyle", "[Bold]",
       [](F& f) { f.lblIcon->Font()->SetStyle(vcl::StyleBit(vcl::fsUnderline)); },
       [](F& f) { EXPECT_EQ(f.lblIcon->Font()->Style(), 0u); }},
      {"set empty text", "lblIcon_FontStyle", "",
       [](F& f) { f.lblIcon->Font()->SetStyle(vcl::StyleBit(vcl::fsUnderline)); },
       [](F& f) { EXPECT_EQ(f.lblIcon->Font()->Style(), 0u); }},
      {"enumeration in any case", "lblIcon_FontPitch", "FPFIXED", none,
       [](F& f) { EXPECT_EQ(f.lblIcon->Font()->Pitch(), vcl::fpFixed); }},
      {"enumeration unknown", "lblIcon_FontPitch", "fpWide",
       [](F& f) { f.lblIcon->Font()->SetPitch(vcl::fpVariable); },
       [](F& f) { EXPECT_EQ(f.lblIcon->Font()->Pitch(), vcl::fpVariable); }},
      {"string trimmed", "lblIcon_FontName", "  Arial \t", none,
       [](F& f) { EXPECT_EQ(f.lblIcon->Font()->Name(), "Arial"); }},
      {"string empty", "lblIcon_FontName", "", none,
       [](F& f) { EXPECT_EQ(f.lblIcon->Font()->Name(), ""); }},
      {"integer not a number", "lblIcon_FontCharset", "ANSI", none,
       [](F& f) { EXPECT_EQ(f.lblIcon->Font()->Charset(), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Destroying the form at the end of a pass saves its values, since no save was made before.
    // Without this deletion the next case would load what the last one left behind.
    sim.registry.DeleteKeyTree(kKey);
    if (c.text) Store(c.name, *c.text);
    auto& f = Make();
    c.arrange(f);
    // Cleared after `arrange`, so the list holds just the assignments made by the load. An empty
    // list then proves that the setter was not called at all, which is different from being called
    // with the current value.
    f.OstrelinAutostart1->writes.clear();
    f.FormStorage1->RestoreSettings();
    c.check(f);
    Destroy();
  }
}

// FontSize comes after FontHeight in the stored order, so its value replaces the height loaded
// just before. At 96 pixels per inch, 12 points are 12 * 96 / 72 = 16 pixels, hence a height of
// -16 and not the stored -13.
TEST_F(FormStorageTest, FontSizeIsAppliedAfterHeightAndWins) {
  Store("lblIcon_FontHeight", "-13");
  Store("lblIcon_FontSize", "12");
  auto& f = Make();
  f.FormStorage1->RestoreSettings();
  EXPECT_EQ(f.lblIcon->Font()->Size(), 12);
  EXPECT_EQ(f.lblIcon->Font()->Height(), -16);
}

TEST_F(FormStorageTest, SavedTextsAreTrimmedAndSetsListedInMemberOrder) {
  auto& f = Make();
  f.FormStorage1->RestoreSettings();
  f.lblIcon->Font()->SetName(" Courier New  ");
  // The order of the bits here has no effect on the result: the saved text lists bold, italic and
  // strikeout in the order of the enumeration.
  f.lblIcon->Font()->SetStyle(vcl::StyleBit(vcl::fsStrikeOut) | vcl::StyleBit(vcl::fsBold) |
                              vcl::StyleBit(vcl::fsItalic));
  f.lblIcon->SetColor(0x00FF8000);
  f.FormStorage1->SaveSettings();
  EXPECT_EQ(Stored("lblIcon_FontName"), "Courier New");
  EXPECT_EQ(Stored("lblIcon_FontStyle"), "[fsBold,fsItalic,fsStrikeOut]");
  // Colours are saved in decimal: 0xFF8000 is 255 * 65536 + 128 * 256 = 16744448.
  EXPECT_EQ(Stored("lblIcon_Color"), "16744448");
}

// Each value changed here differs from the designed one, so the second form can show it only by
// having read it from the registry.
TEST_F(FormStorageTest, ValuesWrittenAreReadBackUnchanged) {
  auto& f = Make();
  f.FormStorage1->RestoreSettings();
  f.Showdesktop1->SetChecked(false);
  f.Enable->SetChecked(true);
  f.OstrelinAutostart1->value = true;
  f.lblIcon->SetTransparent(false);
  f.lblIcon->Font()->SetColor(0x0000FF);
  f.lblIcon->Font()->SetStyle(vcl::StyleBit(vcl::fsUnderline));
  f.FormStorage1->SaveSettings();
  // The save above completed, so this destruction writes nothing more and the second form reads
  // exactly what SaveSettings stored. `f` must not be used from here on.
  Destroy();

  auto& g = Make();
  g.FormStorage1->RestoreSettings();
  EXPECT_FALSE(g.Showdesktop1->Checked());
  EXPECT_TRUE(g.Enable->Checked());
  EXPECT_TRUE(g.OstrelinAutostart1->value);
  EXPECT_FALSE(g.lblIcon->Transparent());
  EXPECT_EQ(g.lblIcon->Font()->Color(), 0x0000FF);
  EXPECT_EQ(g.lblIcon->Font()->Style(), vcl::StyleBit(vcl::fsUnderline));
}

// ---- binding of the list ----

TEST_F(FormStorageTest, LinesBindWithoutRegardToCaseAndMissingComponentsDrop) {
  // Two of the four lines bind. The line with an unknown component and the one with an unknown
  // property are dropped without an error. The line for the whole font is a single binding, yet it
  // stores seven values.
  const std::vector<std::string> lines = {"showDESKTOP1.checked", "Missing1.Checked",
                                          "lblicon.FONT", "lblIcon.NoSuchProperty"};
  auto& f = Make(&lines);
  ASSERT_EQ(f.FormStorage1->Bindings().size(), 2u);
  Store("Showdesktop1_Checked", "False");
  f.FormStorage1->RestoreSettings();
  EXPECT_FALSE(f.Showdesktop1->Checked());
  sim.journal.Clear();
  f.FormStorage1->SaveSettings();
  const auto w = Written();
  // Skips the nine values about the form that come before the properties. The offset holds only
  // while no control is active, since ActiveControl would add a tenth. The names compared below
  // use the spelling of the components and properties, not that of the lines.
  const std::vector<std::string> props(w.begin() + 9, w.end());
  const std::vector<std::string> expected = {
      "Showdesktop1_Checked", "lblIcon_FontCharset", "lblIcon_FontColor", "lblIcon_FontHeight",
      "lblIcon_FontName",     "lblIcon_FontPitch",   "lblIcon_FontSize",  "lblIcon_FontStyle"};
  EXPECT_EQ(props, expected);
}

// ---- window placement and state ----

TEST_F(FormStorageTest, StoredNormalPositionPlacesTheHiddenWindow) {
  // The position is stored under the sized name and the minimised and maximised pair under the
  // plain one, so both spellings are read in one load. Of the pair, 7,8 survives, while 9,10 is
  // replaced by the final step.
  Store("NormPos(1024x768)", "100,120,400,500");
  Store("MinMaxPos", "7,8,9,10");
  auto& f = Make();
  f.FormStorage1->RestoreSettings();
  const auto wp = Placement();
  EXPECT_EQ(wp.rcNormalPosition.left, 100);
  EXPECT_EQ(wp.rcNormalPosition.top, 120);
  EXPECT_EQ(wp.rcNormalPosition.right, 400);
  EXPECT_EQ(wp.rcNormalPosition.bottom, 500);
  EXPECT_EQ(wp.ptMinPosition.x, 7);
  EXPECT_EQ(wp.ptMinPosition.y, 8);
  // The last step always puts the maximised position at minus the frame.
  EXPECT_EQ(wp.ptMaxPosition.x, -4);
  EXPECT_EQ(wp.ptMaxPosition.y, -4);
  EXPECT_FALSE(sim.windows.IsWindowVisible(f.Handle()));
}

TEST_F(FormStorageTest, PlacementEdges) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> stored;
    bool placed;    // the stored rectangle was set
    Rect expected;  // when placed; a -1 takes the designed value
  };
  // Blanks and commas both separate words, and runs of them count as one separator. A missing or
  // non-numeric word keeps the designed coordinate: "x,25,300,400" keeps the designed left of 254,
  // and as 300 is still greater than 254 the rectangle is accepted. With "300,100,200,400" the
  // right edge is not beyond the left, so the whole rectangle is ignored.
  const std::vector<Case> cases = {
      {"plain name after a change of resolution",
       {{"NormPos(800x600)", "1,2,3,4"}, {"NormPos", "50,60,350,460"}},
       true,
       {50, 60, 350, 460}},
      {"suffixed name preferred",
       {{"NormPos(1024x768)", "20,30,320,430"}, {"NormPos", "50,60,350,460"}},
       true,
       {20, 30, 320, 430}},
      {"two words", {{"NormPos", "10,20"}}, true, {10, 20, -1, -1}},
      {"blanks and commas", {{"NormPos", " 11 ,, 21  311,421"}}, true, {11, 21, 311, 421}},
      {"a word that is no number", {{"NormPos", "x,25,300,400"}}, true, {-1, 25, 300, 400}},
      {"right not greater than left", {{"NormPos", "300,100,200,400"}}, false, {}},
      {"other pixels per inch",
       {{"NormPos", "10,20,300,400"}, {"PixelsPerInch", "120"}},
       false,
       {}},
      {"older version", {{"NormPos", "10,20,300,400"}, {"FormVersion", "-1"}}, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    sim.registry.DeleteKeyTree(kKey);
    for (const auto& [name, text] : c.stored) Store(name, text);
    auto& f = Make();
    // Taken before the load, as the reference for coordinates that the stored text does not supply
    // and for cases where the stored rectangle is ignored.
    const Rect designed = Placement().rcNormalPosition;
    f.FormStorage1->RestoreSettings();
    const Rect r = Placement().rcNormalPosition;
    if (c.placed) {
      EXPECT_EQ(r.left, c.expected.left == -1 ? designed.left : c.expected.left);
      EXPECT_EQ(r.top, c.expected.top == -1 ? designed.top : c.expected.top);
      EXPECT_EQ(r.right, c.expected.right == -1 ? designed.right : c.expected.right);
      EXPECT_EQ(r.bottom, c.expected.bottom == -1 ? designed.bottom : c.expected.bottom);
    } else {
      EXPECT_EQ(r.left, designed.left);
      EXPECT_EQ(r.top, designed.top);
      EXPECT_EQ(r.right, designed.right);
      EXPECT_EQ(r.bottom, designed.bottom);
    }
    Destroy();
  }
}

// The screen is 1024x768, so the load finds no value for that size and uses the plain name. The
// save then writes the sized and the plain name for this screen. The 800x600 value stays for a
// return to that resolution.
TEST_F(FormStorageTest, SaveAfterAChangeOfResolutionAddsTheNewNameAndKeepsTheOld) {
  Store("NormPos(800x600)", "1,2,300,400");
  Store("NormPos", "50,60,350,460");
  auto& f = Make();
  f.FormStorage1->RestoreSettings();
  f.FormStorage1->SaveSettings();
  EXPECT_EQ(Stored("NormPos(800x600)"), "1,2,300,400");
  EXPECT_EQ(Stored("NormPos(1024x768)"), "50,60,350,460");
  EXPECT_EQ(Stored("NormPos"), "50,60,350,460");
}

// The stored 120 differs from the screen's 96, so the stored coordinates do not apply. ShowCmd
// does not depend on pixels and is still honoured.
TEST_F(FormStorageTest, OtherPixelsPerInchIgnoresThePositionButNotTheState) {
  Store("NormPos", "10,20,300,400");
  Store("PixelsPerInch", "120");
  Store("ShowCmd", "3");
  auto& f = Make();
  f.FormStorage1->RestoreSettings();
  EXPECT_EQ(f.WindowState(), vcl::wsMaximized);
  EXPECT_FALSE(sim.windows.IsWindowVisible(f.Handle()));  // waits for the next showing
}

// A stored version of -1 is below the form's 0, so the stored property is not applied, the
// autostart setter is not called and the ShowCmd of 2 posts no message.
TEST_F(FormStorageTest, OlderVersionLoadsNothingButTheMaximisedPosition) {
  Store("FormVersion", "-1");
  Store("Showdesktop1_Checked", "False");
  Store("ShowCmd", "2");
  auto& f = Make();
  f.SetActiveControl(nullptr);
  sim.journal.Clear();
  f.FormStorage1->RestoreSettings();
  EXPECT_TRUE(f.Showdesktop1->Checked());
  EXPECT_TRUE(f.OstrelinAutostart1->writes.empty());
  EXPECT_TRUE(sim.journal.Calls("PostMessageA").empty());
  // The single call is the last step of a load, which sets the maximised position and runs
  // whatever the version.
  EXPECT_EQ(sim.journal.Calls("SetWindowPlacement").size(), 1u);
  EXPECT_EQ(Placement().ptMaxPosition.x, -4);
  // The save replaces the old version number and overwrites the stored "False" with the form's
  // current value, so the next load accepts the section.
  f.FormStorage1->SaveSettings();
  EXPECT_EQ(Stored("FormVersion"), "0");
  EXPECT_EQ(Stored("Showdesktop1_Checked"), "True");
}

TEST_F(FormStorageTest, WindowStates) {
  struct Case {
    const char* showCmd;
    vcl::TWindowState state;
    bool minimise;  // SC_MINIMIZE posted to the application's window
  };
  // The form itself becomes either normal or maximised. For 2, 6 and 7 it stays normal and the
  // application's window is asked to minimise instead. Unknown numbers and text that is no number
  // count as normal.
  const std::vector<Case> cases = {
      {"1", vcl::wsNormal, false},    {"5", vcl::wsNormal, false}, {"9", vcl::wsNormal, false},
      {"2", vcl::wsNormal, true},     {"6", vcl::wsNormal, true},  {"7", vcl::wsNormal, true},
      {"3", vcl::wsMaximized, false}, {"0", vcl::wsNormal, false}, {"4", vcl::wsNormal, false},
      {"junk", vcl::wsNormal, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("ShowCmd ") + c.showCmd);
    sim.registry.DeleteKeyTree(kKey);
    Store("ShowCmd", c.showCmd);
    auto& f = Make();
    // Empties the queue of messages posted while the form was created, so the loop below sees just
    // those from the load.
    sim.windows.TakePosted();
    f.FormStorage1->RestoreSettings();
    EXPECT_EQ(f.WindowState(), c.state);
    bool minimise = false;
    for (const auto& m : sim.windows.TakePosted())
      if (m.hwnd == app->Handle() && m.msg == kWmSysCommand && m.wParam == kScMinimize &&
          m.lParam == 0)
        minimise = true;
    EXPECT_EQ(minimise, c.minimise);
    EXPECT_FALSE(sim.windows.IsWindowVisible(f.Handle()));
    Destroy();
  }
}

// The form is not minimised itself, so the save has to look at the application's window. The
// stored 2 makes the next load post the minimise command again.
TEST_F(FormStorageTest, MinimisedApplicationIsSavedAsShowCmdTwo) {
  auto& f = Make();
  f.FormStorage1->RestoreSettings();
  app->Minimize();
  ASSERT_TRUE(sim.windows.IsIconic(app->Handle()));
  f.FormStorage1->SaveSettings();
  EXPECT_EQ(Stored("ShowCmd"), "2");
}

// The stored name is matched without regard to case: "edit1" finds Edit1. The same stored value is
// ignored while the form is hidden and takes effect once it is shown.
TEST_F(FormStorageTest, ActiveControlIsRestoredOnlyWhenItCanTakeTheFocus) {
  Store("ActiveControl", "edit1");
  auto& f = Make();
  f.FormStorage1->RestoreSettings();  // hidden: nothing can take the focus
  EXPECT_EQ(f.ActiveControl(), nullptr);
  f.Show();
  f.FormStorage1->RestoreSettings();
  EXPECT_EQ(f.ActiveControl(), f.Edit1);
  Store("ActiveControl", "lblIcon");  // a label takes no focus
  // Clears the result of the load before, so that the null checked below can only mean the label
  // was refused.
  f.SetActiveControl(nullptr);
  f.FormStorage1->RestoreSettings();
  EXPECT_EQ(f.ActiveControl(), nullptr);
}

// ---- errors ----

TEST_F(FormStorageTest, WrongTypeOutsideThePropertiesEndsTheLoad) {
  // Flags is read before the properties, so a value of the wrong type there ends the load before
  // any of them is applied.
  sim.registry.SetDword(kSection, "Flags", 0);
  Store("Showdesktop1_Checked", "False");
  auto& f = Make();
  try {
    f.FormStorage1->RestoreSettings();
    FAIL() << "no error";
  } catch (const vcl::ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Invalid data type for 'Flags'");
  }
  EXPECT_TRUE(f.Showdesktop1->Checked());
  // This flag is what keeps the stored settings intact. After a load that broke off, neither
  // SaveSettings nor the destruction writes anything, so the form's defaults cannot replace values
  // that were not read.
  EXPECT_FALSE(f.FormStorage1->Restored());
  // The exception leaves no key open.
  EXPECT_EQ(sim.registry.OpenKeyCount(), 0);
  sim.journal.Clear();
  f.FormStorage1->SaveSettings();
  Destroy();
  EXPECT_TRUE(sim.journal.Calls("RegSetValueExA").empty());
  EXPECT_TRUE(sim.journal.Calls("RegCreateKeyExA").empty());
  EXPECT_EQ(Stored("Showdesktop1_Checked"), "False");
}

// The active control is read after the properties, so the stored "False" has already been applied
// when the error is raised, and the load already counts as restored.
TEST_F(FormStorageTest, WrongTypeOfTheActiveControlEndsTheLoadAfterTheProperties) {
  sim.registry.SetDword(kSection, "ActiveControl", 1);
  Store("Showdesktop1_Checked", "False");
  auto& f = Make();
  EXPECT_THROW(f.FormStorage1->RestoreSettings(), vcl::ERegistryException);
  EXPECT_FALSE(f.Showdesktop1->Checked());
  EXPECT_TRUE(f.FormStorage1->Restored());  // so the next save writes
  f.FormStorage1->SaveSettings();
  EXPECT_EQ(sim.registry.Value(kSection, "ActiveControl")->type, kRegDword);  // not ours to replace
  EXPECT_EQ(Stored("Visible"), "0");
}

// Errors are caught for each property separately. The DWORD and the binary value leave their
// properties as designed, and the others load as usual.
TEST_F(FormStorageTest, WrongTypeInsideThePropertiesCostsOnlyThatProperty) {
  sim.registry.SetDword(kSection, "Showdesktop1_Checked", 0);
  sim.registry.SetValue(kSection, "lblIcon_FontName", kRegBinary, "Arial");
  Store("ShowArrows1_Checked", "True");
  Store("lblIcon_FontSize", "10");
  // An expandable string is accepted as text, unlike the two types above. The length of 8 covers
  // the seven letters of fpFixed and the terminating null, which the constructor would drop
  // without it.
  sim.registry.SetValue(kSection, "lblIcon_FontPitch", kRegExpandSz, std::string("fpFixed\0", 8));
  auto& f = Make();
  EXPECT_NO_THROW(f.FormStorage1->RestoreSettings());
  EXPECT_TRUE(f.Showdesktop1->Checked());
  EXPECT_TRUE(f.ShowArrows1->Checked());
  EXPECT_EQ(f.lblIcon->Font()->Name(), "MS Sans Serif");
  EXPECT_EQ(f.lblIcon->Font()->Size(), 10);
  EXPECT_EQ(f.lblIcon->Font()->Pitch(), vcl::fpFixed);
}

// FormVersion and Flags are written before ShowCmd fails, and nothing after it is. Because the
// save did not complete, the destruction writes the whole set again.
TEST_F(FormStorageTest, FailedValueStopsTheSaveAndDestructionRetriesIt) {
  auto& f = Make();
  f.FormStorage1->RestoreSettings();
  f.Showdesktop1->SetChecked(false);
  // The failure applies to one call, so the second save gets through. The quotes in the pattern
  // match the value's name as the journal prints it.
  sim.journal.Fail("RegSetValueExA", "\"ShowCmd\"", kErrorAccessDenied, 1);
  try {
    f.FormStorage1->SaveSettings();
    FAIL() << "no error";
  } catch (const vcl::ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Failed to set data for 'ShowCmd'");
  }
  EXPECT_FALSE(f.FormStorage1->Saved());
  EXPECT_FALSE(Stored("Showdesktop1_Checked"));  // stopped at "ShowCmd"
  EXPECT_EQ(sim.registry.OpenKeyCount(), 0);
  Destroy();
  // A save made by the destruction stores 1 here, while a direct SaveSettings on the hidden form
  // stores 0. That shows which of the two saves wrote the value.
  EXPECT_EQ(Stored("Visible"), "1");
  EXPECT_EQ(Stored("Showdesktop1_Checked"), "False");
  EXPECT_EQ(sim.registry.ValueNames(kSection).size(), 30u);
}

TEST_F(FormStorageTest, SectionThatCannotBeCreatedStopsTheSave) {
  auto& f = Make();
  f.FormStorage1->RestoreSettings();
  // The pattern names the section, so creating the parent key still works and the save fails at
  // its first value. The error names the section alone, not its full path.
  sim.journal.Fail("RegCreateKeyExA", "\"Nimbrel! 2000\"", kErrorAccessDenied, 1);
  try {
    f.FormStorage1->SaveSettings();
    FAIL() << "no error";
  } catch (const vcl::ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Failed to create key Nimbrel! 2000");
  }
  EXPECT_FALSE(f.FormStorage1->Saved());
  EXPECT_FALSE(sim.registry.KeyExists(kSection));
}

// Unlike a failed create or a failed set, a failed open raises no error. The create before it has
// already made the section, so FormVersion alone is left out, the other values follow and the save
// counts as complete.
TEST_F(FormStorageTest, SectionThatCannotBeOpenedForWritingSkipsThatValue) {
  auto& f = Make();
  f.FormStorage1->RestoreSettings();
  sim.journal.Fail("RegOpenKeyExA", "0xF003F", kErrorAccessDenied, 1);  // the first write's open
  EXPECT_NO_THROW(f.FormStorage1->SaveSettings());
  EXPECT_FALSE(Stored("FormVersion"));
  EXPECT_EQ(Stored("Flags"), "0");
  EXPECT_TRUE(f.FormStorage1->Saved());
}

TEST_F(FormStorageTest, StoreKeyThatCannotBeOpened) {
  // No count is given, and the failure holds for the load and for the save after it. The load
  // treats it as having nothing to read, while the save raises an error.
  sim.journal.Fail("RegCreateKeyExA", "\"Software\\Quillaro\"");
  Store("Showdesktop1_Checked", "False");
  auto& f = Make();
  EXPECT_NO_THROW(f.FormStorage1->RestoreSettings());
  EXPECT_TRUE(f.Showdesktop1->Checked());  // nothing could be read
  try {
    f.FormStorage1->SaveSettings();
    FAIL() << "no error";
  } catch (const vcl::ERegistryException& e) {
    EXPECT_STREQ(e.what(), "Failed to create key Software\\Quillaro");
  }
  EXPECT_FALSE(f.FormStorage1->Saved());
}

// ---- when it loads and saves ----

TEST_F(FormStorageTest, CloseQueryRunsTheFormsHandlerThenSaves) {
  auto& f = Make();
  f.FormStorage1->RestoreSettings();
  // Starts at a number other than 0, so the check below also fails if the handler is never called.
  size_t writtenBefore = 99;
  // The list is read after the form is gone, so its pointer is copied out of the form beforehand.
  auto own = f.events;
  // Counts the writes made up to the moment the form's handler runs. A count of 0 proves that the
  // handler comes before the save, so changes it makes to the form can still be stored.
  f.onCloseQuery = [&] { writtenBefore = sim.journal.Calls("RegSetValueExA").size(); };
  sim.journal.Clear();
  EXPECT_TRUE(f.CloseQuery());
  EXPECT_EQ(writtenBefore, 0u);
  EXPECT_EQ(Stored("Visible"), "0");
  EXPECT_TRUE(f.FormStorage1->Saved());
  sim.journal.Clear();
  Destroy();  // a save completed: nothing more is written
  EXPECT_TRUE(sim.journal.Calls("RegSetValueExA").empty());
  EXPECT_EQ((std::vector<std::string>{"FormCloseQuery", "FormDestroy"}), *own);
}

// The form's own answer decides first. When it refuses to close, CloseQuery returns false and the
// settings are not written.
TEST_F(FormStorageTest, RefusedCloseSavesNothing) {
  auto& f = Make();
  f.FormStorage1->RestoreSettings();
  f.allowClose = false;
  sim.journal.Clear();
  EXPECT_FALSE(f.CloseQuery());
  EXPECT_TRUE(sim.journal.Calls("RegSetValueExA").empty());
}

// The form is never shown here, yet Visible is stored as 1, so in this case the value does not
// report the state of the window. All 30 values are written before the form is gone.
TEST_F(FormStorageTest, DestructionWithoutASaveWritesVisibleOneThenRunsTheFormsHandler) {
  auto& f = Make();
  f.FormStorage1->RestoreSettings();
  auto own = f.events;
  Destroy();
  EXPECT_EQ(Stored("Visible"), "1");
  EXPECT_EQ(sim.registry.ValueNames(kSection).size(), 30u);
  EXPECT_EQ(*own, std::vector<std::string>{"FormDestroy"});
}

// Each load clears the Saved flag, even when a save was completed earlier, and so the destruction
// writes once more.
TEST_F(FormStorageTest, ALoadAfterASaveMakesDestructionSaveAgain) {
  auto& f = Make();
  f.FormStorage1->RestoreSettings();
  f.FormStorage1->SaveSettings();
  f.FormStorage1->RestoreSettings();
  EXPECT_FALSE(f.FormStorage1->Saved());
  sim.journal.Clear();
  Destroy();
  EXPECT_EQ(Stored("Visible"), "1");
}

TEST_F(FormStorageTest, ShowingTheWindowLoadsNothing) {
  Store("Showdesktop1_Checked", "False");
  auto& f = Make();
  f.FormStorage1->RestoreSettings();
  // The registry still holds "False", so a load triggered by showing the window would undo this
  // choice and fail the check after Show.
  f.Showdesktop1->SetChecked(true);  // this run's choice
  auto own = f.events;
  sim.journal.Clear();
  f.Show();
  EXPECT_TRUE(sim.windows.IsWindowVisible(f.Handle()));
  EXPECT_TRUE(f.Showdesktop1->Checked());
  EXPECT_TRUE(sim.journal.Calls("RegOpenKeyExA").empty());
  EXPECT_TRUE(sim.journal.Calls("RegCreateKeyExA").empty());
  EXPECT_EQ(*own, std::vector<std::string>{"FormShow"});
}

// Without a load there is nothing worth keeping, so the direct call, the close query and the
// destruction all leave the registry untouched. Not even the parent key is created.
TEST_F(FormStorageTest, NoLoadNoSave) {
  auto& f = Make();
  f.FormStorage1->SaveSettings();
  EXPECT_TRUE(f.CloseQuery());
  Destroy();
  EXPECT_FALSE(sim.registry.KeyExists(kKey));
}

}  // namespace
