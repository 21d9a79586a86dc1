// Menu items and the owner-drawn popup menu with its margin band.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/function.h"
#include "components/graphics.h"
#include "platform/win_types.h"

namespace vcl {

class TMenu;

class TMenuItem : public TComponent {
 public:
  explicit TMenuItem(TComponent* owner);
  ~TMenuItem() override;

  std::string Caption;
  int Tag = 0;
  bool Checked() const { return checked_; }
  void SetChecked(bool value) { checked_ = value; }
  // A disabled item is shown greyed and cannot be chosen.
  bool Enabled = true;
  TNotifyEvent OnClick;

  void Add(TMenuItem* item);
  const std::vector<TMenuItem*>& Items() const { return items_; }
  TMenuItem* Parent() const { return parent_; }
  bool IsLine() const { return Caption == "-"; }
  // The command id the menu reports when this item is chosen.
  int Command() const { return command_; }
  TMenuItem* FindByCommand(int command);

  virtual void Click();

 private:
  bool checked_ = false;
  std::vector<TMenuItem*> items_;
  TMenuItem* parent_ = nullptr;
  int command_;
};

// Bits of an item's owner-draw state.
enum TOwnerDrawStateBit : std::uint32_t {
  odSelected = 1u << 0,
  odGrayed = 1u << 1,
  odDisabled = 1u << 2,
  odChecked = 1u << 3,
  odFocused = 1u << 4,
  odDefault = 1u << 5,
};
using TMenuOwnerDrawState = std::uint32_t;

using TDrawMarginEvent = win::Function<void(TMenu* Sender, const TRect& Rect)>;
// Graphic is handed in empty; a handler may give the item a picture.
using TItemParamsEvent =
    win::Function<void(TMenu* Sender, TMenuItem* Item, TMenuOwnerDrawState State, TFont* AFont,
                       TColor& Color, std::shared_ptr<TGraphic>& Graphic, int& NumGlyphs)>;

class TMenu : public TComponent {
 public:
  explicit TMenu(TComponent* owner);
  ~TMenu() override;
  // The root item; its children are the menu's top-level items.
  TMenuItem* Items() { return items_; }

 private:
  TMenuItem* items_;
};

enum TMenuStyle { msStandard, msOwnerDraw, msBtnLowered, msBtnRaised };

// A popup menu drawn by its owner: a band in the left margin of the
// top-level menu (painted by OnDrawMargin, or else by DefaultDrawMargin from
// clHighlight to clBtnShadow), and per item the parameters OnGetItemParams
// may change before it is measured or drawn. It owns a hidden window that
// receives the menu's messages.
class TRxPopupMenu : public TMenu {
 public:
  explicit TRxPopupMenu(TComponent* owner);
  ~TRxPopupMenu() override;

  TMenuStyle Style = msOwnerDraw;
  int LeftMargin = 0;
  bool AutoHotkeys = false;
  bool AutoLineReduction = false;
  TDrawMarginEvent OnDrawMargin;
  TItemParamsEvent OnGetItemParams;
  // Just before the menu opens, and once it has closed and the chosen item's
  // OnClick, if any, has run.
  TNotifyEvent OnPopup;
  TNotifyEvent OnClose;

  // Bound to the device context of the item being drawn during the events.
  TCanvas* Canvas() { return &canvas_; }

  // Opens the menu at a screen point and runs the chosen item's OnClick
  // under the application's error report. An answer that names no item of
  // this menu runs nothing. `onClosed`, when given, runs as soon as the menu
  // has closed, before the chosen command.
  void Popup(int x, int y, const win::Function<void()>& onClosed = nullptr);

  // The band without a handler: a vertical gradient from StartColor to
  // EndColor over Rect less 3 pixels at the right, then a shadow and a
  // highlight line in the last two columns.
  void DefaultDrawMargin(const TRect& Rect, TColor StartColor, TColor EndColor);

  win::Hwnd WindowHandle() const { return window_; }

  // The DPI the menu is measured and drawn for: the monitor's where it last
  // opened. The band, the item sizes and the pictures are 96-DPI numbers
  // scaled to it; a picture grows by whole multiples only (doubled at 200 %),
  // in an item made taller around it.
  int PixelsPerInch() const { return dpi_; }
  int ScaledLeftMargin() const { return ScaleForDpi(LeftMargin, dpi_); }

  // Whether the system's high contrast was on when the menu last opened:
  // then the band and the items are painted in system colours only, whatever
  // the events choose.
  bool HighContrast() const { return highContrast_; }

  // The item an item data of the shown menu stands for; nullptr for any
  // other value. The data starts with the record screen readers read the
  // item's text from.
  TMenuItem* ItemOfData(std::uint64_t data) const;

 private:
  win::LResult WndProc(win::DWord msg, win::WParam wParam, win::LParam lParam);
  void MeasureItem(win::MeasureItem& mi);
  void DrawItem(const win::DrawItem& di);
  win::Handle BuildMenu(TMenuItem* parent);
  win::LResult MenuChar(win::Handle menu, const TMenuItem& parent, char16_t key);
  bool IsTopLevel(const TMenuItem* item) const;

  int Scaled(int value) const { return ScaleForDpi(value, dpi_); }
  TBitmap ScaledGlyph(const TBitmap& glyph) const;
  // The item's column for its picture or check mark: measured and drawn alike.
  int GlyphColumn(int glyphWidth) const;

  // An owner-drawn item's data while its menu is shown: what screen readers
  // look for first (left empty for separators), then the item.
  struct ItemData {
    win::MsaaMenuInfo msaa;
    TMenuItem* item = nullptr;
    std::vector<char16_t> text;  // the caption, ending in a zero
  };

  TCanvas canvas_;
  int dpi_ = win::kDefaultDpi;
  bool highContrast_ = false;
  win::Hwnd window_ = 0;
  std::vector<win::Handle> menus_;
  std::vector<std::unique_ptr<ItemData>> itemData_;
  // Every menu handle of the shown menus and the item whose items it holds.
  std::vector<std::pair<win::Handle, TMenuItem*>> shown_;
};

}  // namespace vcl
