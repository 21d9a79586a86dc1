// Controls placed on a form. None has a window of its own: the form paints
// them and routes mouse clicks to them, which is all the about window needs.
#pragma once

#include <string>
#include <vector>

#include "components/graphics.h"

namespace vcl {

enum TAlignment { taLeftJustify, taRightJustify, taCenter };
enum TBevelCut { bvNone, bvLowered, bvRaised };
enum TCursor { crDefault, crHandPoint };

class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;
  TControl* AsControl() override { return this; }

  TControl* Parent() const { return parent_; }
  void SetParent(TControl* parent);  // a form or a panel
  const std::vector<TControl*>& Controls() const { return controls_; }

  int Left = 0, Top = 0, Width = 0, Height = 0;
  void SetBounds(int left, int top, int width, int height);
  TRect BoundsRect() const { return TRect{Left, Top, Left + Width, Top + Height}; }
  // The control's rectangle in the client area of its form.
  TRect FormRect() const;

  bool Visible = true;
  std::string Caption;
  TCursor Cursor = crDefault;
  TNotifyEvent OnClick;

  TColor Color() const { return color_; }
  void SetColor(TColor c);
  TFont* Font() { return &font_; }
  // Controls take their parent's font and colour when placed, as designed.
  bool ParentFont = true;
  bool ParentColor = true;

  // Windowed controls could hold the focus; none of these can.
  virtual bool CanFocus() const { return false; }
  virtual void Click();
  // Paints the control and its children; (0, 0) of `canvas` is the form's
  // client origin.
  virtual void Paint(TCanvas& canvas);
  // The visible child (or this) under a point of the form's client area.
  TControl* ControlAt(int x, int y);
  void Invalidate();

  // Lays the control and its children out for `dpi` from the bounds and font
  // height they had when first scaled: their design, at 96 pixels per inch.
  // A font taken from the parent comes with the parent's.
  virtual void ScaleTo(int dpi);

 protected:
  void PaintChildren(TCanvas& canvas);
  void ScaleChildren(int dpi);
  // Remembers the design values, once.
  void KeepDesign();
  int DesignFontHeight() const { return designFontHeight_; }

 private:
  // Hands the font and colour down to the children that take their parent's.
  void ParentFontChanged();
  void ParentColorChanged();

  TControl* parent_ = nullptr;
  bool adoptingFont_ = false;
  bool designKept_ = false;
  TRect design_;  // Left, Top, Width and Height, not a rectangle
  int designFontHeight_ = 0;
  std::vector<TControl*> controls_;
  TColor color_ = clBtnFace;
  TFont font_;
};

class TLabel : public TControl {
 public:
  explicit TLabel(TComponent* owner);
  TAlignment Alignment = taLeftJustify;
  bool WordWrap = false;
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool v);
  void Paint(TCanvas& canvas) override;
  // Type does not grow in proportion with the DPI (hinting, a substituted
  // face): a caption wider than the label widens it, centred on its place,
  // as far as its parent has room; then, if need be, the font gets the
  // largest height that fits, never below the design height.
  void ScaleTo(int dpi) override;
  // The widest line of the caption in the label's font, on the screen.
  int CaptionWidth();

 private:
  bool transparent_ = false;
};

class TPanel : public TControl {
 public:
  explicit TPanel(TComponent* owner);
  TBevelCut BevelOuter = bvRaised;
  void Paint(TCanvas& canvas) override;
};

class TImage : public TControl {
 public:
  explicit TImage(TComponent* owner);
  TBitmap Picture;
  bool AutoSize = false;
  bool Center = false;  // a picture smaller than the control sits in its middle
  void SetPicture(const win::Pixels& pixels);  // sizes the control with AutoSize
  void Paint(TCanvas& canvas) override;
  // The picture, as set, is resized with the control (nearest neighbour: at
  // whole multiples every pixel becomes a square of pixels).
  void ScaleTo(int dpi) override;

 private:
  win::Pixels designPicture_;
};

// A flat push button drawn by the form.
class TRxSpeedButton : public TControl {
 public:
  explicit TRxSpeedButton(TComponent* owner);
  TRxSpeedButton* AsSpeedButton() override { return this; }
  bool Flat = false;
  bool Down = false;  // drawn pressed while the mouse holds it
  void Paint(TCanvas& canvas) override;
};

}  // namespace vcl
