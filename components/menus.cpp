#include "components/menus.h"

#include <algorithm>

#include "components/application.h"
#include "platform/win_api.h"

namespace vcl {

namespace {

// Command ids in use. The lowest free one is handed out, so ids stay small
// and never reach the system's own range (0xF000 and up) or the odd answers
// a menu loop may give.
std::vector<int>& UsedCommands() {  // ascending
  static std::vector<int> used;
  return used;
}

int NewCommand() {
  auto& used = UsedCommands();
  int id = 1;
  auto at = used.begin();
  for (; at != used.end() && *at == id; ++at) ++id;
  used.insert(at, id);
  return id;
}

// The band's colours when the program paints none of its own.
constexpr TColor kMarginStart = clHighlight;
constexpr TColor kMarginEnd = clBtnShadow;

// Item layout. The left column holds the picture or the check mark.
constexpr int kMinGlyph = 16;
constexpr int kColumnPad = 3;  // on each side of the picture
constexpr int kTextGap = 4;    // between the column and the caption
constexpr int kTextRight = 10;
constexpr int kMinHeight = 18;
constexpr int kSeparatorHeight = 9;
constexpr int kCheckSize = 7;

void AssignLogFont(TFont& font, const win::LogFont& lf) {
  TFont f;
  f.SetName(lf.lfFaceName);
  f.SetHeight(lf.lfHeight);
  f.SetCharset(lf.lfCharSet);
  TFontStyles style = 0;
  if (lf.lfWeight >= win::kFwBold) style |= StyleBit(fsBold);
  if (lf.lfItalic) style |= StyleBit(fsItalic);
  if (lf.lfUnderline) style |= StyleBit(fsUnderline);
  if (lf.lfStrikeOut) style |= StyleBit(fsStrikeOut);
  f.SetStyle(style);
  const int pitch = lf.lfPitchAndFamily & 3;
  f.SetPitch(pitch == win::kFixedPitch      ? fpFixed
             : pitch == win::kVariablePitch ? fpVariable
                                            : fpDefault);
  f.SetColor(clMenuText);
  font.Assign(f);
}

// The system's menu font, as a description; left as it was when the system
// does not say.
void LoadMenuFont(TFont& font) {
  const win::Platform& api = win::Api();
  win::NonClientMetrics metrics;
  metrics.cbSize = win::kNonClientMetricsSize;
  bool known =
      api.windows.SystemParametersInfoA(win::kSpiGetNonClientMetrics, metrics.cbSize, &metrics, 0);
  if (!known) {  // before Vista the record had no padded border width
    metrics.cbSize = win::kNonClientMetricsSizeBeforeVista;
    known = api.windows.SystemParametersInfoA(win::kSpiGetNonClientMetrics, metrics.cbSize,
                                              &metrics, 0);
  }
  if (known) AssignLogFont(font, metrics.lfMenuFont);
}

std::string ExpandTabs(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\t')
      out += "        ";
    else
      out += c;
  }
  return out;
}

// UTF-8 to UTF-16, ending in a zero; a byte that starts no character
// becomes U+FFFD.
std::vector<char16_t> Utf16(const std::string& text) {
  std::vector<char16_t> out;
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    const int extra = b < 0x80         ? 0
                      : (b >> 5) == 6  ? 1
                      : (b >> 4) == 14 ? 2
                      : (b >> 3) == 30 ? 3
                                       : -1;
    char32_t cp = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    bool valid = extra >= 0 && i + static_cast<size_t>(extra) < text.size();
    for (int k = 1; valid && k <= extra; ++k) {
      const auto cont = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      valid = (cont >> 6) == 2;
      cp = (cp << 6) | (cont & 0x3F);
    }
    if (!valid || cp > 0x10FFFF) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    i += static_cast<size_t>(extra) + 1;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  out.push_back(0);
  return out;
}

// Letters compared as a menu compares them: without regard to case (ASCII
// and Latin-1).
char16_t FoldCase(char16_t c) {
  if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
    return static_cast<char16_t>(c - 0x20);
  return c;
}

// The first of `numGlyphs` pictures side by side.
TBitmap FirstGlyph(const TGraphic& graphic, int numGlyphs) {
  if (numGlyphs <= 1 || graphic.Width() < numGlyphs) return graphic;
  TBitmap glyph = graphic;
  const int w = graphic.Width() / numGlyphs;
  glyph.Pixels.width = w;
  glyph.Pixels.data.clear();
  for (int y = 0; y < graphic.Height(); ++y)
    for (int x = 0; x < w; ++x) glyph.Pixels.data.push_back(graphic.Pixels.At(x, y));
  return glyph;
}

}  // namespace

// ---- TMenuItem ----

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner), command_(NewCommand()) {
  PublishStringField("Caption", &Caption);
  PublishBoolField("Checked", &checked_);
  PublishIntField("Tag", &Tag);
}

TMenuItem::~TMenuItem() {
  // Items belong to their owner, not to the item above them: only the links go.
  for (TMenuItem* child : items_) child->parent_ = nullptr;
  if (parent_) {
    auto& siblings = parent_->items_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  auto& used = UsedCommands();
  const auto at = std::find(used.begin(), used.end(), command_);
  if (at != used.end()) used.erase(at);
}

void TMenuItem::Add(TMenuItem* item) {
  if (!item || item == this) return;
  if (item->parent_) {
    auto& siblings = item->parent_->items_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), item), siblings.end());
  }
  item->parent_ = this;
  items_.push_back(item);
}

TMenuItem* TMenuItem::FindByCommand(int command) {
  if (command_ == command) return this;
  for (TMenuItem* child : items_)
    if (TMenuItem* found = child->FindByCommand(command)) return found;
  return nullptr;
}

void TMenuItem::Click() {
  if (OnClick) OnClick(this);
}

// ---- TMenu ----

TMenu::TMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(this)) {}

TMenu::~TMenu() = default;  // the root item is an owned component

// ---- TRxPopupMenu ----

TRxPopupMenu::TRxPopupMenu(TComponent* owner) : TMenu(owner) {
  window_ = win::Api().windows.CreateWindowExA(
      0, "NimbrelMenuOwner", "", win::kWsPopup, 0, 0, 0, 0, 0,
      [this](win::Hwnd hwnd, win::DWord msg, win::WParam wParam, win::LParam lParam) {
        if (!window_) window_ = hwnd;  // messages sent while the window is created
        return WndProc(msg, wParam, lParam);
      });
}

TRxPopupMenu::~TRxPopupMenu() {
  for (auto it = menus_.rbegin(); it != menus_.rend(); ++it) win::Api().menus.DestroyMenu(*it);
  if (window_) win::Api().windows.DestroyWindow(window_);
}

bool TRxPopupMenu::IsTopLevel(const TMenuItem* item) const {
  return item->Parent() == const_cast<TRxPopupMenu*>(this)->Items();
}

// Every item becomes owner-drawn, so Windows has no text of its own for it:
// its item data carries the caption for screen readers, and letters typed
// in the menu come to WM_MENUCHAR.
win::Handle TRxPopupMenu::BuildMenu(TMenuItem* parent) {
  const win::Platform& api = win::Api();
  const win::Handle menu = api.menus.CreatePopupMenu();
  if (menu) shown_.emplace_back(menu, parent);
  for (TMenuItem* item : parent->Items()) {
    win::DWord flags = win::kMfOwnerDraw;
    std::uint64_t id = static_cast<std::uint64_t>(item->Command());
    if (item->IsLine()) {
      flags |= win::kMfSeparator;
    } else if (!item->Items().empty()) {
      flags |= win::kMfPopup;
      id = BuildMenu(item);
    }
    if (item->Checked()) flags |= win::kMfChecked;
    if (!item->Enabled) flags |= win::kMfGrayed;
    auto data = std::make_unique<ItemData>();
    data->item = item;
    if (!item->IsLine()) {
      data->text = Utf16(item->Caption);
      data->msaa.dwMSAASignature = win::kMsaaMenuSignature;
      data->msaa.cchWText = static_cast<win::DWord>(data->text.size() - 1);
      data->msaa.pszWText = data->text.data();
    }
    const auto address = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(data.get()));
    itemData_.push_back(std::move(data));
    api.menus.AppendMenuA(menu, flags, id, address, item->Caption);
  }
  return menu;
}

namespace {

// The item a menu answer or an item's data names, if it is one of this
// menu's own items (not the invisible root).
TMenuItem* OwnItem(TMenuItem* root, std::int64_t command) {
  if (command <= 0 || command > 0x7FFFFFFF) return nullptr;
  TMenuItem* item = root->FindByCommand(static_cast<int>(command));
  return item == root ? nullptr : item;
}

}  // namespace

namespace {

// Runs a handler's work under the application's error report: an error must
// not unwind through the system's menu loop.
void Guarded(const win::Function<void()>& work) {
  if (Application)
    Application->Guard(work);
  else
    work();
}

// Runs `undo` when the scope ends, also when an event handler raises.
class ScopeExit {
 public:
  explicit ScopeExit(win::Function<void()> undo) : undo_(std::move(undo)) {}
  ~ScopeExit() { undo_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  win::Function<void()> undo_;
};

}  // namespace

void TRxPopupMenu::Popup(int x, int y, const win::Function<void()>& onClosed) {
  const win::Platform& api = win::Api();
  dpi_ = PointPixelsPerInch(x, y);
  if (OnPopup) Guarded([this] { OnPopup(this); });
  win::DWord contrast = 0;
  highContrast_ =
      api.windows.GetHighContrast(&contrast) && (contrast & win::kHcfHighContrastOn) != 0;
  const size_t dataBefore = itemData_.size();
  const size_t shownBefore = shown_.size();
  const win::Handle menu = BuildMenu(Items());
  menus_.push_back(menu);
  const int answer = api.menus.TrackPopupMenu(
      menu, win::kTpmLeftAlign | win::kTpmRightButton | win::kTpmReturnCmd, x, y, window_);
  api.menus.DestroyMenu(menu);  // its sub-menus go with it
  menus_.erase(std::find(menus_.begin(), menus_.end(), menu));
  itemData_.erase(itemData_.begin() + static_cast<std::ptrdiff_t>(dataBefore), itemData_.end());
  shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(shownBefore), shown_.end());
  if (onClosed) onClosed();

  // Only an enabled command item can be chosen; anything else (0, or the odd
  // values some menu loops return) runs nothing. Nor does a choice made while
  // the program was closing: the shell has been put back already, and
  // nothing may be hidden again.
  if (Application && Application->Closing()) return;
  TMenuItem* item = OwnItem(Items(), static_cast<std::int64_t>(static_cast<win::DWord>(answer)));
  if (item && !item->IsLine() && item->Items().empty() && item->Enabled)
    Guarded([item] { item->Click(); });
  if (OnClose) Guarded([this] { OnClose(this); });
}

win::LResult TRxPopupMenu::WndProc(win::DWord msg, win::WParam wParam, win::LParam lParam) {
  switch (msg) {
    case win::kWmMeasureItem: {
      auto* mi = reinterpret_cast<win::MeasureItem*>(lParam);
      if (mi && mi->ctlType == win::kOdtMenu && ItemOfData(mi->itemData)) {
        Guarded([this, mi] { MeasureItem(*mi); });
        return 1;
      }
      break;
    }
    case win::kWmDrawItem: {
      auto* di = reinterpret_cast<const win::DrawItem*>(lParam);
      if (di && di->ctlType == win::kOdtMenu && ItemOfData(di->itemData)) {
        Guarded([this, di] { DrawItem(*di); });
        return 1;
      }
      break;
    }
    case win::kWmMenuChar: {
      const auto menu = static_cast<win::Handle>(lParam);
      for (const auto& shown : shown_)
        if (shown.first == menu)
          return MenuChar(menu, *shown.second, static_cast<char16_t>(wParam & 0xFFFF));
      break;
    }
    default:
      break;
  }
  return win::Api().windows.DefWindowProcA(window_, msg, wParam, lParam);
}

TMenuItem* TRxPopupMenu::ItemOfData(std::uint64_t data) const {
  for (const auto& d : itemData_)
    if (static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(d.get())) == data)
      return d->item;
  return nullptr;
}

// As Windows does for captions without a mark: the next item after the
// selected one whose caption starts with the letter is selected, or chosen
// when no other item starts with it. Separators and greyed items, which
// cannot be chosen, are passed over.
win::LResult TRxPopupMenu::MenuChar(win::Handle menu, const TMenuItem& parent, char16_t key) {
  const win::Platform& api = win::Api();
  const auto& items = parent.Items();
  const int count = static_cast<int>(items.size());
  int selected = -1;
  for (int i = 0; i < count && selected < 0; ++i) {
    const win::DWord state =
        api.menus.GetMenuState(menu, static_cast<win::DWord>(i), win::kMfByPosition);
    if (state != win::kMenuStateNone && (state & win::kMfHilite)) selected = i;
  }
  const char16_t letter = FoldCase(key);
  int next = -1, matches = 0;
  for (int step = 1; step <= count; ++step) {
    const int i = (selected + step) % count;
    const TMenuItem* item = items[static_cast<size_t>(i)];
    if (item->IsLine() || !item->Enabled || item->Caption.empty()) continue;
    if (FoldCase(Utf16(item->Caption)[0]) != letter) continue;
    if (++matches == 1) next = i;
  }
  const win::DWord what = matches == 0   ? win::kMncIgnore
                          : matches == 1 ? win::kMncExecute
                                         : win::kMncSelect;
  return static_cast<win::LResult>((what << 16) | static_cast<win::DWord>(matches ? next : 0));
}

void TRxPopupMenu::MeasureItem(win::MeasureItem& mi) {
  TMenuItem* item = ItemOfData(mi.itemData);
  const win::Platform& api = win::Api();
  const win::Hdc dc = api.gdi.GetDC(0);
  canvas_.SetHandle(dc);
  ScopeExit unbind([this, &api, dc] {
    canvas_.SetHandle(0);
    api.gdi.ReleaseDC(0, dc);
  });
  LoadMenuFont(*canvas_.Font());

  TColor color = clMenu;
  std::shared_ptr<TGraphic> graphic;
  int numGlyphs = 1;
  const TMenuOwnerDrawState state = item->Checked() ? TMenuOwnerDrawState{odChecked} : 0;
  if (OnGetItemParams)
    OnGetItemParams(this, item, state, canvas_.Font(), color, graphic, numGlyphs);
  if (item->IsLine()) graphic.reset();

  int width = 0;
  int height = 0;
  if (item->IsLine()) {
    width = Scaled(kMinGlyph + 2 * kColumnPad);
    height = Scaled(kSeparatorHeight);
  } else {
    int glyphW = 0, glyphH = 0;
    if (graphic && !graphic->Empty()) {
      // The picture's place is scaled, whatever multiple of it is drawn there.
      const TBitmap glyph = FirstGlyph(*graphic, numGlyphs);
      glyphW = Scaled(glyph.Width());
      glyphH = Scaled(glyph.Height());
    }
    const int column = GlyphColumn(glyphW);
    const std::string text = ExpandTabs(item->Caption);
    const int textW = canvas_.TextWidth(text);
    const int textH = canvas_.TextHeight(text.empty() ? std::string(" ") : text);
    width = column + Scaled(kTextGap) + textW + Scaled(kTextRight);
    height = std::max({Scaled(kMinHeight), textH + Scaled(4), glyphH + Scaled(4)});
  }
  if (IsTopLevel(item)) width += ScaledLeftMargin() + 1;
  mi.itemWidth = width;
  mi.itemHeight = height;
}

void TRxPopupMenu::DrawItem(const win::DrawItem& di) {
  TMenuItem* item = ItemOfData(di.itemData);
  const win::Platform& api = win::Api();
  const win::Hdc dc = di.hDC;
  const int saved = api.gdi.SaveDC(dc);
  canvas_.SetHandle(dc);
  ScopeExit unbind([this, &api, dc, saved] {
    canvas_.SetHandle(0);
    api.gdi.RestoreDC(dc, saved);
  });
  const bool topLevel = IsTopLevel(item);

  if (topLevel && (di.itemAction & win::kOdaDrawEntire) && LeftMargin != 0) {
    win::Rect clip;
    api.gdi.GetClipBox(dc, &clip);
    const TRect band{0, clip.top, ScaledLeftMargin(), clip.bottom};
    if (OnDrawMargin)
      OnDrawMargin(this, band);
    else
      DefaultDrawMargin(band, kMarginStart, kMarginEnd);
  }

  TRect rc = TRect::FromWin(di.rcItem);
  if (topLevel) rc.Left += ScaledLeftMargin() + 1;
  api.gdi.IntersectClipRect(dc, rc.ToWin());

  LoadMenuFont(*canvas_.Font());
  const TMenuOwnerDrawState state = di.itemState & 0x3F;
  const bool selected = (state & odSelected) != 0;
  TColor color = selected ? clHighlight : clMenu;
  std::shared_ptr<TGraphic> graphic;
  int numGlyphs = 1;
  if (OnGetItemParams)
    OnGetItemParams(this, item, state, canvas_.Font(), color, graphic, numGlyphs);
  if (item->IsLine()) graphic.reset();
  if (highContrast_) color = selected ? clHighlight : clMenu;

  canvas_.BrushColor = color;
  canvas_.FillRect(rc);

  if (item->IsLine()) {
    const int y = rc.Top + rc.Height() / 2 - 1;
    canvas_.PenColor = clBtnShadow;
    canvas_.MoveTo(rc.Left + 1, y);
    canvas_.LineTo(rc.Right - 1, y);
    canvas_.PenColor = clBtnHighlight;
    canvas_.MoveTo(rc.Left + 1, y + 1);
    canvas_.LineTo(rc.Right - 1, y + 1);
  } else {
    const bool grayed = !item->Enabled || (state & (odGrayed | odDisabled));
    const TColor textColor = grayed ? clGrayText : selected ? clHighlightText : clMenuText;
    int glyphW = 0;
    TBitmap glyph;
    if (graphic && !graphic->Empty()) {
      glyph = FirstGlyph(*graphic, numGlyphs);
      glyphW = Scaled(glyph.Width());
      glyph = ScaledGlyph(glyph);
    }
    const int column = GlyphColumn(glyphW);
    const bool checked = item->Checked() || (state & odChecked);
    if (!glyph.Empty()) {
      const int x = rc.Left + (column - glyph.Width()) / 2;
      const int y = rc.Top + (rc.Height() - glyph.Height()) / 2;
      if (checked) {
        // A sunken frame around the picture shows the check mark.
        const int l = x - 2, t = y - 2, r = x + glyph.Width() + 1, b = y + glyph.Height() + 1;
        canvas_.PenColor = clBtnShadow;
        canvas_.MoveTo(l, b);
        canvas_.LineTo(l, t);
        canvas_.LineTo(r, t);
        canvas_.PenColor = clBtnHighlight;
        canvas_.LineTo(r, b);
        canvas_.LineTo(l - 1, b);
      }
      canvas_.Draw(x, y, glyph);
    } else if (checked) {
      const int x = rc.Left + (column - kCheckSize) / 2;
      const int y = rc.Top + (rc.Height() - kCheckSize) / 2;
      canvas_.PenColor = textColor;
      for (int i = 0; i < 3; ++i) {
        canvas_.MoveTo(x, y + 2 + i);
        canvas_.LineTo(x + 2, y + 4 + i);
        canvas_.LineTo(x + 7, y - 1 + i);
      }
    }
    canvas_.Font()->SetColor(textColor);
    api.gdi.SetBkMode(dc, win::kTransparent);
    TRect textRect{rc.Left + column + Scaled(kTextGap), rc.Top, rc.Right - 2, rc.Bottom};
    canvas_.DrawText(item->Caption, textRect,
                     win::kDtSingleLine | win::kDtVCenter | win::kDtExpandTabs);
  }
}

int TRxPopupMenu::GlyphColumn(int glyphWidth) const {
  return std::max({Scaled(kMinGlyph), glyphWidth, kCheckSize}) + 2 * Scaled(kColumnPad);
}

TBitmap TRxPopupMenu::ScaledGlyph(const TBitmap& glyph) const {
  const int times = std::max(1, dpi_ / win::kDefaultDpi);
  if (times == 1 || glyph.Empty()) return glyph;
  TBitmap scaled = glyph;
  scaled.Pixels = ResizeNearest(glyph.Pixels, glyph.Width() * times, glyph.Height() * times);
  return scaled;
}

void TRxPopupMenu::DefaultDrawMargin(const TRect& Rect, TColor StartColor, TColor EndColor) {
  if (!canvas_.Handle()) return;
  if (highContrast_) {  // a gradient's colours are no system colours
    canvas_.BrushColor = clHighlight;
    canvas_.FillRect(Rect);
    return;
  }
  const win::DWord s = ColorToRGB(StartColor);
  const win::DWord e = ColorToRGB(EndColor);
  auto channel = [](win::DWord c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };

  TRect r = Rect;
  r.Right -= 3;
  const int height = r.Height();
  if (height > 0 && r.Width() > 0) {
    const int n = std::max(2, std::min(32, height));
    const int h = height / n;
    for (int i = 0; i < n && h > 0; ++i) {
      win::DWord c = 0;
      for (int shift : {0, 8, 16}) {
        const int cs = channel(s, shift);
        const int v = cs + MulDiv(i, channel(e, shift) - cs, n - 1);
        c |= static_cast<win::DWord>(v & 0xFF) << shift;
      }
      canvas_.BrushColor = static_cast<TColor>(c);
      canvas_.FillRect(TRect{r.Left, r.Top + i * h, r.Right, r.Top + (i + 1) * h});
    }
    const int rest = height % n;
    if (rest > 0) {
      canvas_.BrushColor = static_cast<TColor>(e);
      canvas_.FillRect(TRect{r.Left, r.Bottom - rest, r.Right, r.Bottom});
    }
  }

  canvas_.PenColor = clBtnShadow;
  canvas_.MoveTo(Rect.Right - 2, Rect.Top);
  canvas_.LineTo(Rect.Right - 2, Rect.Bottom);
  canvas_.PenColor = clBtnHighlight;
  canvas_.MoveTo(Rect.Right - 1, Rect.Top);
  canvas_.LineTo(Rect.Right - 1, Rect.Bottom);
}

}  // namespace vcl
