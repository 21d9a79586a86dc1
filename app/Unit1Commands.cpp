// The command line's commands, carried out by the running program exactly as
// its menu commands are: the same check marks, the same component
// properties, so the settings saved at close follow them too.
#include <exception>

#include "app/CleanScreenStore.h"
#include "app/Hotkeys.h"
#include "app/Unit1.h"
#include "autostart/ostrelinAutostart.h"
#include "components/graphics.h"
#include "desktop/NewDesktop.h"
#include "platform/text.h"

namespace {

using cmdline::Element;
using cmdline::Kind;

// From the command line a change Windows refused is said, not passed off as
// done: the asker exits 1 with the reason, nothing changed, nothing stored.
// An error of the write counts as the refusal it is, without an error box
// in the running copy.
void RefuseUnlessHeld(bool asked, const win::Function<void()>& change,
                      const win::Function<bool()>& held, const std::string& refused) {
  try {
    change();
  } catch (const std::exception&) {
    if (held() == asked) throw;
    throw cmdline::Refusal(refused, false);
  }
  if (held() != asked) throw cmdline::Refusal(refused, false);
}

std::string RefusedText(win::Text what, win::Text value, win::Text key, bool written) {
  return win::Cat({"Windows refused to ", what, ": the value '", value, "' under ", key,
                   written ? " could not be written" : " could not be removed"});
}

// Colours as the shell is told them may name a system colour; the status
// shows what it is on this machine.
std::uint32_t Rgb(vcl::TColor color) { return vcl::ColorToRGB(color) & 0x00FFFFFF; }

}  // namespace

std::string TForm1::RunCommands(const std::vector<cmdline::Command>& commands) {
  if (commands.empty()) {
    AboutNimbrel1Click(this);
    return "";
  }
  // Keys bound twice are bad input before anything has run.
  std::vector<std::string> bindings;
  for (const cmdline::Command& c : commands)
    if (c.kind == Kind::Hotkey) bindings.push_back(c.binding);
  if (!bindings.empty()) Hotkeys1->Check(bindings);
  RefuseWhatTheShellCannotHide(commands);
  std::string printed;
  for (const cmdline::Command& c : commands) {
    // The asker or the hotkey tool going from the foreground is an occasion
    // for Wine's taskbar to lay itself out, as the menu closing is; it says
    // nothing when it does, so what is hidden is looked at again.
    if (c.kind == Kind::Hide || c.kind == Kind::Show || c.kind == Kind::Toggle)
      ShellWatch1->CheckAgainSoon();
    switch (c.kind) {
      case Kind::Hide:
        for (Element e : c.elements) SetElementShown(e, false);
        break;
      case Kind::Show:
        // Asked for by name, so shown even where the flag already says so:
        // someone else may have hidden it, or a run that was ended.
        for (Element e : c.elements) {
          if (vcl::TMenuItem* item = ItemOf(e)) item->SetChecked(true);
          MD->ShowElement(e);
        }
        break;
      case Kind::Toggle:
        for (Element e : c.elements) ToggleElement(e);
        break;
      case Kind::Arrows:
        RefuseUnlessHeld(
            c.on, [this, &c] { SetArrows(c.on); }, [this] { return MD->ShowArrows(); },
            RefusedText(c.on ? "show the arrows on shortcut icons"
                             : "hide the arrows on shortcut icons",
                        "IsShortcut", "HKEY_CLASSES_ROOT\\lnkfile", c.on));
        break;
      case Kind::Autostart:
        RefuseUnlessHeld(
            c.on, [this, &c] { SetAutostartEntry(c.on); },
            [this] { return OstrelinAutostart1->autostart(); },
            RefusedText(c.on ? "turn autostart on" : "turn autostart off",
                        OstrelinAutostart1->appName(), OstrelinAutostart1->EntryKeyName(), c.on));
        break;
      case Kind::LabelText:
        // What an accepted colour dialog leaves behind: the dialog remembers
        // the colour, the label carries it, the icon labels show it.
        ClrDlg->Color = static_cast<vcl::TColor>(*c.color);
        lblIcon->Font()->SetColor(ClrDlg->Color);
        UpdateIconColors();
        break;
      case Kind::LabelBack:
        if (!c.color) {
          SetLabelsTransparent(true);
        } else {
          // A back colour asked for is one to see: the transparency goes.
          ClrDlg->Color = static_cast<vcl::TColor>(*c.color);
          lblIcon->SetColor(ClrDlg->Color);
          SetLabelsTransparent(false);
        }
        break;
      case Kind::Status:
        printed += cmdline::FormatStatus(CurrentStatus());
        break;
      case Kind::Close:
        Exit1Click(this);
        break;
      case Kind::Help:
        break;  // answered by the asking process; never sent
      case Kind::Hotkey:
        Hotkeys1->Bind(c.binding);
        break;
      case Kind::Hotkeys:
        for (const std::string& line : Hotkeys1->Lines(true)) win::Append(printed, {line, "\n"});
        break;
      case Kind::IdleHide:
        cleanscreen::Store(cleanscreen::kIdleHideValue, cmdline::IdleRuleText(c));
        SetIdleRule(c);
        break;
      case Kind::DesktopDoubleClick:
        cleanscreen::Store(cleanscreen::kDoubleClickValue, c.on ? "on" : "off");
        SetDesktopDoubleClick(c.on);
        break;
    }
  }
  RenewInputWatches();
  return printed;
}

// What the menu greys does nothing from here either: refused before any
// command has run, so nothing changes and nothing is stored for it.
void TForm1::RefuseWhatTheShellCannotHide(const std::vector<cmdline::Command>& commands) {
  bool lookedAgain = false;
  for (const cmdline::Command& c : commands) {
    if (c.kind != Kind::Hide && c.kind != Kind::Show && c.kind != Kind::Toggle &&
        c.kind != Kind::IdleHide)
      continue;
    // As the menu does before it greys: a shell may have drawn its parts anew.
    if (!lookedAgain) MD->RefindLost();
    lookedAgain = true;
    for (Element e : c.elements)
      if (!MD->CanHide(e))
        throw cmdline::Refusal(win::Cat({RowOf(e).name, " cannot be ",
                                         c.kind == Kind::Show ? "shown" : "hidden",
                                         " on this shell"}),
                               false);
  }
}

cmdline::Status TForm1::CurrentStatus() const {
  cmdline::Status s;
  // What the shell was told, which after "About Nimbrel!" may differ from
  // the check marks put back from the stored settings.
  for (const TShellElementRow& row : kShellElements)
    s.hidden[row.element] = !MD->Shown(row.element);
  // The two the registry holds are read from it.
  s.arrows = MD->ShowArrows();
  s.autostart = OstrelinAutostart1->autostart();
  s.labelText = Rgb(lblIcon->Font()->Color());
  if (!lblIcon->Transparent()) s.labelBack = Rgb(lblIcon->Color());
  if (Hotkeys1) s.hotkeys = Hotkeys1->Lines(false);
  CleanScreenStatus(s);
  return s;
}
