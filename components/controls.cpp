/*
 * Lays out, scales, paints and hit-tests a tree of controls that draw on their form's canvas.
 * Positions are relative to the parent, and FormRect turns them into client coordinates for
 * painting, clicks and invalidation. A change marks an area of the form's window as dirty through
 * Invalidate, and the later paint walks the tree from parent to children. Colours and fonts flow
 * down to children that still follow their parent. Scaling starts from remembered design values,
 * with labels and images adding their own adjustments after the common step.
 */
#include "components/controls.h"

#include <algorithm>

#include "components/forms.h"
#include "platform/win_api.h"

namespace vcl {

namespace {

using win::kDtLeft;
using win::kDtRight;

// A rectangle's outline: `topLeft` along the top and left edges,
// `bottomRight` along the others.
void Frame3D(TCanvas& canvas, const TRect& r, TColor topLeft, TColor bottomRight) {
  // An empty rectangle has no edge to draw, and the -1 offsets below would turn it inside out.
  if (r.Width() <= 0 || r.Height() <= 0) return;
  canvas.PenColor = topLeft;
  canvas.MoveTo(r.Left, r.Bottom - 1);
  canvas.LineTo(r.Left, r.Top);
  canvas.LineTo(r.Right - 1, r.Top);
  canvas.PenColor = bottomRight;
  canvas.LineTo(r.Right - 1, r.Bottom - 1);
  // A GDI line leaves out its end point, so the bottom edge runs to Left - 1 to cover the corner.
  // For (0, 0, 10, 5) the pen goes (0, 4), (0, 0), (9, 0), (9, 4), (-1, 4).
  canvas.LineTo(r.Left - 1, r.Bottom - 1);
}

// Keeps text from filling the cells behind its letters with the background colour.
void TransparentText(TCanvas& canvas) {
  if (canvas.Handle()) win::Api().gdi.SetBkMode(canvas.Handle(), win::kTransparent);
}

// Splits at line feeds and drops a carriage return before them: "a\r\nb" gives "a" and "b". Empty
// text gives one empty line, and a trailing line feed gives an empty last line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string::size_type start = 0;
  for (;;) {
    const auto end = text.find('\n', start);
    std::string line =
        text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace

// ---- TControl ----

TControl::TControl(TComponent* owner) : TComponent(owner) {
  // A font changed directly stops following the parent's. adoptingFont_ is set while the parent's
  // font is being copied in, so that this change leaves ParentFont on.
  font_.OnChange = [this](TObject*) {
    if (!adoptingFont_) ParentFont = false;
    ParentFontChanged();
    Invalidate();
  };
  // The geometry setters go through SetBounds, which repaints both the old and the new place;
  // writing the fields directly does not.
  PublishInt(
      "Left", [this] { return Left; },
      [this](std::int64_t v) { SetBounds(static_cast<int>(v), Top, Width, Height); });
  PublishInt(
      "Top", [this] { return Top; },
      [this](std::int64_t v) { SetBounds(Left, static_cast<int>(v), Width, Height); });
  PublishInt(
      "Width", [this] { return Width; },
      [this](std::int64_t v) { SetBounds(Left, Top, static_cast<int>(v), Height); });
  PublishInt(
      "Height", [this] { return Height; },
      [this](std::int64_t v) { SetBounds(Left, Top, Width, static_cast<int>(v)); });
  PublishString(
      "Caption", [this] { return Caption; },
      [this](const std::string& v) {
        Caption = v;
        Invalidate();
      });
  PublishColor(
      "Color", [this] { return color_; }, [this](TColor v) { SetColor(v); });
  PublishObject("Font", [this] { return &font_; });
  PublishBool(
      "Visible", [this] { return Visible; },
      [this](bool v) {
        Visible = v;
        Invalidate();
      });
}

// The parent tree is separate from ownership: children are only unlinked here, so that their own
// destructors don't reach into this object's list. The font handler is cleared because it captures
// `this`.
TControl::~TControl() {
  // Children may outlive this object by a moment (their owner deletes them).
  for (TControl* child : controls_) child->parent_ = nullptr;
  controls_.clear();
  if (parent_) {
    auto& siblings = parent_->controls_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    parent_ = nullptr;
  }
  font_.OnChange = nullptr;
}

void TControl::SetParent(TControl* parent) {
  if (parent == parent_) return;
  if (parent_) {
    // Must run while parent_ is still the old parent, since the area to repaint is worked out
    // through it.
    Invalidate();
    auto& siblings = parent_->controls_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (!parent_) return;
  // Appending puts the control on top of its new siblings.
  parent_->controls_.push_back(this);
  if (ParentColor) {
    // Written directly, as SetColor would turn ParentColor off.
    color_ = parent_->color_;
    ParentColorChanged();
  }
  if (ParentFont) {
    adoptingFont_ = true;
    font_.Assign(parent_->font_);
    adoptingFont_ = false;
  }
  Invalidate();
}

// The first call marks the old area, which the control may uncover, and the second the new one.
void TControl::SetBounds(int left, int top, int width, int height) {
  Invalidate();
  Left = left;
  Top = top;
  Width = width;
  Height = height;
  Invalidate();
}

// Adds up the offsets of the parents below the root: a label at (10, 20) in a panel at (5, 5) on a
// form starts at (15, 25). A control without a parent gives its own size at the origin.
TRect TControl::FormRect() const {
  if (!parent_) return TRect{0, 0, Width, Height};
  TRect r = BoundsRect();
  // The form's own Left and Top are on the screen, not in its client area.
  for (const TControl* p = parent_; p->parent_; p = p->parent_) {
    r.Left += p->Left;
    r.Right += p->Left;
    r.Top += p->Top;
    r.Bottom += p->Top;
  }
  return r;
}

void TControl::SetColor(TColor c) {
  // Cleared even if the colour is the same, so a later change of the parent's colour no longer
  // reaches this control.
  ParentColor = false;
  if (c == color_) return;
  color_ = c;
  ParentColorChanged();
  Invalidate();
}

// A child that already has the colour ends the descent on its branch. Repainting is left to the
// caller.
void TControl::ParentColorChanged() {
  for (TControl* child : controls_) {
    if (!child->ParentColor || child->color_ == color_) continue;
    child->color_ = color_;
    child->ParentColorChanged();
  }
}

// Nothing here goes deeper than the direct children: grandchildren get the font through the
// OnChange handler of each child's font.
void TControl::ParentFontChanged() {
  for (TControl* child : controls_) {
    if (!child->ParentFont) continue;
    child->adoptingFont_ = true;
    child->font_.Assign(font_);
    child->adoptingFont_ = false;
  }
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::Paint(TCanvas& canvas) { PaintChildren(canvas); }

// List order puts later children over earlier ones, which ControlAt mirrors by searching
// backwards. A hidden child hides its whole branch.
void TControl::PaintChildren(TCanvas& canvas) {
  for (TControl* child : controls_)
    if (child->Visible) child->Paint(canvas);
}

TControl* TControl::ControlAt(int x, int y) {
  // Later children lie on top of earlier ones.
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* child = *it;
    if (!child->Visible) continue;
    const TRect r = child->FormRect();
    // The point stays in client coordinates all the way down because FormRect is too. Right and
    // bottom edges are exclusive, so adjacent controls never both claim a point.
    if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) return child->ControlAt(x, y);
  }
  return this;
}

// Scaling always starts from these values, so rounding does not build up: a width of 80 becomes
// 120 at 144 DPI and then 160 at 192, worked out from 80 both times.
void TControl::KeepDesign() {
  if (designKept_) return;
  designKept_ = true;
  design_ = TRect{Left, Top, Width, Height};
  designFontHeight_ = font_.Height();
}

void TControl::ScaleTo(int dpi) {
  KeepDesign();
  SetBounds(ScaleForDpi(design_.Left, dpi), ScaleForDpi(design_.Top, dpi),
            ScaleForDpi(design_.Right, dpi), ScaleForDpi(design_.Bottom, dpi));
  // Done before the children are scaled, so those that inherit the font have its new height when
  // they measure text.
  if (!ParentFont) font_.SetHeight(ScaleForDpi(designFontHeight_, dpi));
  ScaleChildren(dpi);
}

void TControl::ScaleChildren(int dpi) {
  // A copy, so that a child's ScaleTo may change the list without upsetting the loop.
  const std::vector<TControl*> children = controls_;
  for (TControl* child : children) child->ScaleTo(dpi);
}

// Does nothing until the topmost parent is a form with a window, so controls can be set up
// beforehand. The form itself is repainted whole.
void TControl::Invalidate() {
  const TControl* root = this;
  while (root->parent_) root = root->parent_;
  const auto* form = root->AsForm();
  if (!form || !form->Handle()) return;
  if (root == this) {
    win::Api().windows.InvalidateRect(form->Handle(), nullptr, true);
  } else {
    const win::Rect r = FormRect().ToWin();
    win::Api().windows.InvalidateRect(form->Handle(), &r, true);
  }
}

// ---- TLabel ----

TLabel::TLabel(TComponent* owner) : TControl(owner) {
  PublishBool(
      "Transparent", [this] { return transparent_; }, [this](bool v) { SetTransparent(v); });
  // The identifiers must stay in the order of TAlignment, as the value is cast straight to and
  // from their position.
  PublishEnum(
      "Alignment", {"taLeftJustify", "taRightJustify", "taCenter"},
      [this] { return static_cast<std::int64_t>(Alignment); },
      [this](std::int64_t v) {
        Alignment = static_cast<TAlignment>(v);
        Invalidate();
      });
  PublishBool(
      "WordWrap", [this] { return WordWrap; },
      [this](bool v) {
        WordWrap = v;
        Invalidate();
      });
}

void TLabel::SetTransparent(bool v) {
  if (v == transparent_) return;
  transparent_ = v;
  Invalidate();
}

void TLabel::Paint(TCanvas& canvas) {
  const TRect r = FormRect();
  if (!transparent_) {
    canvas.BrushColor = Color();
    canvas.FillRect(r);
  }
  canvas.Font()->Assign(*Font());
  TransparentText(canvas);
  const win::DWord align = Alignment == taCenter         ? win::kDtCenter
                           : Alignment == taRightJustify ? kDtRight
                                                         : kDtLeft;
  // kDtNoPrefix draws an ampersand as itself instead of underlining the next letter.
  const win::DWord format =
      align | win::kDtNoPrefix | (WordWrap ? win::kDtWordBreak : win::kDtSingleLine);
  const int lineHeight = canvas.TextHeight("Wg");
  int y = r.Top;
  for (const std::string& line : Lines(Caption)) {
    if (y >= r.Bottom) break;
    TRect lineRect{r.Left, y, r.Right, r.Bottom};
    const int drawn = line.empty() ? 0 : canvas.DrawText(line, lineRect, format);
    // A wrapped line may take several rows, so its drawn height counts: with rows of 13, two rows
    // move y by 26. An empty line still takes one row.
    y += WordWrap ? std::max(drawn, lineHeight) : lineHeight;
  }
}

void TLabel::ScaleTo(int dpi) {
  TControl::ScaleTo(dpi);
  // Changing an inherited font's height would detach it from the parent, and a wrapping caption
  // needs no widening.
  if (ParentFont || WordWrap || !Parent()) return;
  const int widest = CaptionWidth();
  if (widest <= Width) return;
  // Inside the parent's client area, clear of a panel's bevel.
  const TForm* form = Parent()->AsForm();
  const int inset = form ? 0 : 1;
  const int right = (form ? form->ClientWidth() : Parent()->Width) - inset;
  const int grow = widest - Width;
  // Growth keeps the aligned edge or the centre in place: a centred label at 40, 100 wide, with a
  // caption of 120 moves to 30, and its middle stays at 90.
  int left = Alignment == taCenter         ? Left - grow / 2
             : Alignment == taRightJustify ? Left - grow
                                           : Left;
  // The left limit wins when the caption is wider than the parent: with an inset of 0 and a right
  // limit of 110, a caption of 120 starts at 0 and the label gets 110, leaving the rest to the
  // font.
  left = std::max(inset, std::min(left, right - widest));
  SetBounds(left, Top, std::min(widest, right - left), Height);

  const int design = DesignFontHeight();
  if (design >= 0) return;  // only character heights step down a pixel at a time
  // Character heights are negative, so adding 1 makes the type smaller: -18, -17 and so on,
  // stopping at the design height even if the caption is still too wide.
  while (Font()->Height() < design && CaptionWidth() > Width)
    Font()->SetHeight(Font()->Height() + 1);
}

// Measures on the screen's device context, as no paint is under way. If there is none, the result
// of 0 makes ScaleTo leave the label as it is.
int TLabel::CaptionWidth() {
  const win::Platform& api = win::Api();
  const win::Hdc dc = api.gdi.GetDC(0);
  if (!dc) return 0;
  int widest = 0;
  {
    TCanvas canvas;
    canvas.SetHandle(dc);
    canvas.Font()->Assign(*Font());
    for (const std::string& line : Lines(Caption))
      widest = std::max(widest, canvas.TextWidth(line));
    // The canvas lets go of the context, and its scope ends, before the context is released.
    canvas.SetHandle(0);
  }
  api.gdi.ReleaseDC(0, dc);
  return widest;
}

// ---- TPanel ----

TPanel::TPanel(TComponent* owner) : TControl(owner) {
  PublishEnum(
      "BevelOuter", {"bvNone", "bvLowered", "bvRaised"},
      [this] { return static_cast<std::int64_t>(BevelOuter); },
      [this](std::int64_t v) {
        BevelOuter = static_cast<TBevelCut>(v);
        Invalidate();
      });
}

void TPanel::Paint(TCanvas& canvas) {
  const TRect r = FormRect();
  canvas.BrushColor = Color();
  canvas.FillRect(r);
  // Light falls from the top left: a dark top and left edge looks sunken, a light one raised.
  if (BevelOuter == bvLowered) Frame3D(canvas, r, clBtnShadow, clBtnHighlight);
  if (BevelOuter == bvRaised) Frame3D(canvas, r, clBtnHighlight, clBtnShadow);
  if (!Caption.empty()) {
    canvas.Font()->Assign(*Font());
    TransparentText(canvas);
    TRect textRect = r;
    canvas.DrawText(Caption, textRect,
                    win::kDtCenter | win::kDtVCenter | win::kDtSingleLine | win::kDtNoPrefix);
  }
  // Children come last, or the panel's face would cover them.
  PaintChildren(canvas);
}

// ---- TImage ----

TImage::TImage(TComponent* owner) : TControl(owner) {
  PublishBoolField("AutoSize", &AutoSize);
}

void TImage::SetPicture(const win::Pixels& pixels) {
  Invalidate();
  Picture.Pixels = pixels;
  // The untouched original, from which ScaleTo makes each size; resizing the shown picture again
  // would add up losses.
  designPicture_ = pixels;
  if (AutoSize) SetBounds(Left, Top, pixels.width, pixels.height);
  Invalidate();
}

void TImage::ScaleTo(int dpi) {
  TControl::ScaleTo(dpi);
  // A picture put into Picture directly has no original here and keeps its size.
  if (designPicture_.data.empty()) return;
  Picture.Pixels = ResizeNearest(designPicture_, ScaleForDpi(designPicture_.width, dpi),
                                 ScaleForDpi(designPicture_.height, dpi));
  // The size of the resized picture replaces the bounds that the common scaling has just set.
  if (AutoSize) SetBounds(Left, Top, Picture.Width(), Picture.Height());
}

void TImage::Paint(TCanvas& canvas) {
  if (Picture.Empty()) return;
  const TRect r = FormRect();
  int x = r.Left, y = r.Top;
  if (Center) {
    // In a control 100 wide, a picture of 32 starts 34 in. One larger than the control starts at
    // the top left corner instead of at a negative offset.
    x += std::max(0, (r.Width() - Picture.Width()) / 2);
    y += std::max(0, (r.Height() - Picture.Height()) / 2);
  }
  canvas.Draw(x, y, Picture);
}

// ---- TRxSpeedButton ----

TRxSpeedButton::TRxSpeedButton(TComponent* owner) : TControl(owner) {
  PublishBool(
      "Flat", [this] { return Flat; },
      [this](bool v) {
        Flat = v;
        Invalidate();
      });
}

void TRxSpeedButton::Paint(TCanvas& canvas) {
  const TRect r = FormRect();
  canvas.BrushColor = clBtnFace;
  canvas.FillRect(r);
  if (Down)
    Frame3D(canvas, r, clBtnShadow, clBtnHighlight);
  else
    Frame3D(canvas, r, clBtnHighlight, clBtnShadow);
  if (Caption.empty()) return;
  canvas.Font()->Assign(*Font());
  TransparentText(canvas);
  // The caption moves with the face when pressed.
  TRect textRect = r;
  // All four edges move, so the centred caption shifts by a full pixel; moving only the left and
  // top would shift it by half.
  if (Down) {
    textRect.Left += 1;
    textRect.Top += 1;
    textRect.Right += 1;
    textRect.Bottom += 1;
  }
  canvas.DrawText(Caption, textRect,
                  win::kDtCenter | win::kDtVCenter | win::kDtSingleLine | win::kDtNoPrefix);
}

}  // namespace vcl
