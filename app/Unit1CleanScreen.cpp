// The main form's clean screen: parts that go out of sight while the user
// is away and come back at the first touch, and the desktop's icons hidden
// and shown by a double click on an empty spot. Neither changes what the
// user chose: check marks, stored flags and the status's element lines
// stay the user's.
#include "app/CleanScreenStore.h"
#include "app/DesktopDoubleClick.h"
#include "app/IdleHide.h"
#include "app/Unit1.h"
#include "desktop/NewDesktop.h"

void TForm1::CreateCleanScreen() {
  IdleHide1 = new TIdleHide(this);
  IdleHide1->SetName("IdleHide1");
  IdleHide1->OnIdle = [this] { IdleHideRuleElements(); };
  IdleHide1->OnBack = [this] { MD->ShowIdleHidden(); };
  DesktopDoubleClick1 = new TDesktopDoubleClick(this);
  DesktopDoubleClick1->SetName("DesktopDoubleClick1");
  DesktopDoubleClick1->DesktopWindows = [this] {
    MD->RefindLost();
    const TNewDesktop::Handles h = MD->WindowHandles();
    return TDesktopDoubleClick::Desktop{h.iconList, h.desktopView};
  };
  // As "Show desktop" does: the check mark and the stored flag follow.
  DesktopDoubleClick1->OnDoubleClick = [this] { ShowDesktop1Click(this); };

  const cleanscreen::Stored stored = cleanscreen::Load();
  cleanScreenSkipped_ = stored.skipped;
  SetIdleRule(stored.idleHide);
  SetDesktopDoubleClick(stored.desktopDoubleClick);
}

// A new rule replaces the old one: what the old one hid comes back first.
void TForm1::SetIdleRule(const cmdline::Command& rule) {
  idleRule_ = rule;
  IdleHide1->SetTimeout(rule.seconds * 1000);
}

void TForm1::SetDesktopDoubleClick(bool on) { DesktopDoubleClick1->SetActive(on); }

// A rule stored on another shell may name a part this one greys: it is
// left alone, and not counted as away.
void TForm1::IdleHideRuleElements() {
  MD->RefindLost();
  for (cmdline::Element e : idleRule_.elements)
    if (MD->CanHide(e)) MD->IdleHide(e);
}

std::string TForm1::IdleHiddenNames() const {
  std::vector<cmdline::Element> hidden;
  for (cmdline::Element e : idleRule_.elements)
    if (MD->IdleHidden(e)) hidden.push_back(e);
  return hidden.empty() ? "none" : cmdline::ElementNames(hidden);
}

void TForm1::CleanScreenStatus(cmdline::Status& s) const {
  if (!IdleHide1) return;
  s.idleHide = cmdline::IdleRuleText(idleRule_);
  s.desktopDoubleClick = DesktopDoubleClick1->Active();
  s.idleHidden = IdleHiddenNames();
  s.cleanScreenSkipped = cleanScreenSkipped_;
}

void TForm1::RenewInputWatches() {
  if (IdleHide1) IdleHide1->Renew();
  if (DesktopDoubleClick1) DesktopDoubleClick1->Renew();
}
