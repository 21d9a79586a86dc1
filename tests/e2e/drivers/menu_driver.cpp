// Drives the owner-drawn popup menu on the Wine desktop: a band, pictures on
// tagged top-level items, two sub-menus and check marks, as the program's own
// menu has them.
//
//   popup <x> <y>    opens the menu at a screen point; the reply comes when it
//                    has closed: "answer=<what TrackPopupMenu returned>" and
//                    "clicked=<caption of the item whose OnClick ran>|none"
//   margin <n>       LeftMargin
//   contrast on|off  what the menu hears of the system's high contrast when
//                    it next opens (Wine 8 has none to turn on: it refuses
//                    SPI_SETHIGHCONTRAST and always answers off)
#include <sstream>

#include "command_loop.h"
#include "components/application.h"
#include "components/menus.h"
#include "platform/win32/win32_api.h"

namespace {

// The real backend, remembering the menu loop's raw answer.
class Api : public win::Win32Api {
 public:
  int TrackPopupMenu(win::Handle menu, win::DWord flags, int x, int y, win::Hwnd owner) override {
    last = win::Win32Api::TrackPopupMenu(menu, flags, x, y, owner);
    return last;
  }
  bool GetHighContrast(win::DWord* flags) override {
    if (!contrast) return win::Win32Api::GetHighContrast(flags);
    if (flags) *flags = win::kHcfHighContrastOn;
    return true;
  }
  int last = 0;
  bool contrast = false;
};

// A 16 x 16 square of one colour in a white (transparent) frame two pixels wide.
std::shared_ptr<vcl::TGraphic> Square(win::DWord color) {
  win::Pixels p;
  p.width = p.height = 16;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      p.data.push_back(x >= 2 && x < 14 && y >= 2 && y < 14 ? color : 0xFFFFFF);
  auto g = std::make_shared<vcl::TGraphic>(p);
  g->Transparent = true;
  g->TransparentColor = vcl::clWhite;
  return g;
}

}  // namespace

int main() {
  Api api;
  win::ApiScope scope(api);
  vcl::TApplication application;
  application.SetTitle("menu driver");
  vcl::TComponent root(nullptr);
  auto* menu = new vcl::TRxPopupMenu(&root);
  menu->LeftMargin = 24;

  std::string clicked;
  auto add = [&](vcl::TMenuItem* parent, const std::string& caption, int tag = 0,
                 bool checked = false) {
    auto* item = new vcl::TMenuItem(&root);
    item->Caption = caption;
    item->Tag = tag;
    item->SetChecked(checked);
    item->OnClick = [&clicked, item](vcl::TObject*) { clicked = item->Caption; };
    parent->Add(item);
    return item;
  };
  vcl::TMenuItem* top = menu->Items();
  vcl::TMenuItem* icons = add(top, "Icon Manager", 1);
  add(icons, "Text color");
  add(icons, "-");
  add(icons, "Show arrows", 0, true);
  vcl::TMenuItem* desk = add(top, "Desktop options", 7);
  add(desk, "Show desktop", 0, true);
  add(desk, "-");
  add(desk, "Start button visible", 0, true);
  add(desk, "Tray Clock Visible", 0, false);
  add(top, "-");
  add(top, "Display properties", 5);
  add(top, "Checked at the top", 0, true);
  add(top, "-");
  add(top, "Close", 3);

  menu->OnDrawMargin = [menu](vcl::TMenu*, const vcl::TRect& rect) {
    menu->DefaultDrawMargin(rect, 0xFF8080, 0x808080);
  };
  menu->OnGetItemParams = [](vcl::TMenu*, vcl::TMenuItem* item, vcl::TMenuOwnerDrawState,
                             vcl::TFont*, vcl::TColor&, std::shared_ptr<vcl::TGraphic>& graphic,
                             int&) {
    switch (item->Tag) {
      case 1:
        graphic = Square(0x0000FF);
        break;  // red
      case 3:
        graphic = Square(0x00C000);
        break;  // green
      case 5:
        graphic = Square(0xFF0000);
        break;  // blue
      case 7:
        graphic = Square(0x00FFFF);
        break;  // yellow
      default:
        break;
    }
  };

  e2e::CommandLoop loop;
  loop.Add("popup", "popup <x> <y>", [&](const e2e::Args& args, std::ostream& out) {
    if (args.size() != 2) throw std::invalid_argument("popup <x> <y>");
    clicked = "none";
    api.last = 0;
    // As the tray icon does: the owner must be in front for the menu to take keys.
    api.SetForegroundWindow(menu->WindowHandle());
    menu->Popup(static_cast<int>(e2e::ParseNumber(args[0])),
                static_cast<int>(e2e::ParseNumber(args[1])));
    out << "answer=" << e2e::Hex(static_cast<win::DWord>(api.last)) << "\n"
        << "clicked=" << clicked << "\n";
  });
  loop.Add("contrast", "contrast on|off", [&](const e2e::Args& args, std::ostream&) {
    if (args.size() != 1 || (args[0] != "on" && args[0] != "off"))
      throw std::invalid_argument("contrast on|off");
    api.contrast = args[0] == "on";
  });
  loop.Add("margin", "margin <n>", [&](const e2e::Args& args, std::ostream&) {
    if (args.size() != 1) throw std::invalid_argument("margin <n>");
    menu->LeftMargin = static_cast<int>(e2e::ParseNumber(args[0]));
  });
  return loop.Run();
}
