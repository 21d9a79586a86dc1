// The command line's commands, carried out by the running program exactly as
// its menu commands are: the same check marks, the same component
// properties, so the settings saved at close follow them too.
#include <stdexcept>

#include "app/CleanScreenStore.h"
#include "app/Hotkeys.h"
#include "app/Unit1.h"
#include "autostart/ostrelinAutostart.h"
#include "components/graphics.h"
#include "desktop/NewDesktop.h"

namespace {

using cmdline::Element;
using cmdline::Kind;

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
  std::string printed;
  for (const cmdline::Command& c : commands) {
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
        // Sets both the component and the check mark, which the menu command
        // flips each on its own: a command line says on or off.
        MD->SetShowArrows(c.on);
        ShowArrows1->SetChecked(c.on);
        break;
      case Kind::Autostart:
        SetAutostartEntry(c.on);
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
        for (const std::string& line : Hotkeys1->Lines(true)) printed += line + "\n";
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

cmdline::Status TForm1::CurrentStatus() const {
  cmdline::Status s;
  // What the shell was told, which after "About Nimbrel!" may differ from
  // the check marks put back from the stored settings.
  for (const TShellElementRow& row : kShellElements)
    s.hidden[row.element] = !MD->Shown(row.element);
  s.arrows = ShowArrows1->Checked();
  s.autostart = OstrelinAutostart1->autostart();
  s.labelText = Rgb(lblIcon->Font()->Color());
  if (!lblIcon->Transparent()) s.labelBack = Rgb(lblIcon->Color());
  if (Hotkeys1) s.hotkeys = Hotkeys1->Lines(false);
  CleanScreenStatus(s);
  return s;
}
