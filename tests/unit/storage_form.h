// A small form with the components whose properties the settings store
// keeps, named and valued as on the main form, without the rest of it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/StoredSettings.h"
#include "components/formstorage.h"
#include "components/controls.h"
#include "components/forms.h"
#include "components/menus.h"

namespace storage_test {

// Stands in for the autostart component: a published Boolean whose setter
// is counted, since the store must run it on every load.
class FakeAutostart : public vcl::TComponent {
 public:
  explicit FakeAutostart(vcl::TComponent* owner) : vcl::TComponent(owner) {
    PublishBool(
        "autostart", [this] { return value; },
        [this](bool v) {
          value = v;
          writes.push_back(v);
        });
  }
  bool value = false;
  std::vector<bool> writes;
};

// A control that can take the focus, for the active control.
class FocusableControl : public vcl::TControl {
 public:
  using vcl::TControl::TControl;
  bool CanFocus() const override { return true; }
};

class StorageForm : public vcl::TForm {
 public:
  // `lines`, when given, replaces the store's list before loading finishes.
  explicit StorageForm(vcl::TComponent* owner, const std::vector<std::string>* lines = nullptr)
      : vcl::TForm(owner) {
    SetName("Form1");
    SetCaption("Nimbrel! 2000");
    SetDesignBounds(254, 155, 233, 305);
    lblIcon = new vcl::TLabel(this);
    lblIcon->SetName("lblIcon");
    lblIcon->SetParent(this);
    lblIcon->SetBounds(32, 240, 31, 13);
    lblIcon->SetTransparent(true);
    Edit1 = new FocusableControl(this);
    Edit1->SetName("Edit1");
    Edit1->SetParent(this);
    Transparent1 = Item("Transparent1", true);
    ShowArrows1 = Item("ShowArrows1", false);
    ApplytoActivedesktop1 = Item("ApplytoActivedesktop1", false);
    Showdesktop1 = Item("Showdesktop1", true);
    Startbuttonvisible1 = Item("Startbuttonvisible1", true);
    ApplicationSwitchbarvisible1 = Item("ApplicationSwitchbarvisible1", true);
    Quicklaunchvisible1 = Item("Quicklaunchvisible1", true);
    TrayClockVisible1 = Item("TrayClockVisible1", true);
    Force1 = Item("Force1", false);
    Poweroff1 = Item("Poweroff1", false);
    Enable = Item("Enable", false);
    OstrelinAutostart1 = new FakeAutostart(this);
    OstrelinAutostart1->SetName("OstrelinAutostart1");
    FormStorage1 = new vcl::TFormStorage(this);
    FormStorage1->SetName("FormStorage1");
    DescribeStoredSettings(*FormStorage1);
    if (lines) FormStorage1->StoredProps = *lines;
    // The log outlives the form: its destroy event runs after this class's
    // part of the object is gone.
    auto log = events;
    OnCloseQuery = [this, log](vcl::TObject*, bool& canClose) {
      log->push_back("FormCloseQuery");
      if (onCloseQuery) onCloseQuery();
      canClose = allowClose;
    };
    OnDestroy = [log](vcl::TObject*) { log->push_back("FormDestroy"); };
    OnShow = [log](vcl::TObject*) { log->push_back("FormShow"); };
    FinishCreation();
  }

  vcl::TMenuItem* Item(const std::string& name, bool checked) {
    auto* item = new vcl::TMenuItem(this);
    item->SetName(name);
    item->SetChecked(checked);
    return item;
  }

  vcl::TLabel* lblIcon;
  FocusableControl* Edit1;
  vcl::TMenuItem *Transparent1, *ShowArrows1, *ApplytoActivedesktop1, *Showdesktop1,
      *Startbuttonvisible1, *ApplicationSwitchbarvisible1, *Quicklaunchvisible1, *TrayClockVisible1,
      *Force1, *Poweroff1, *Enable;
  FakeAutostart* OstrelinAutostart1;
  vcl::TFormStorage* FormStorage1;
  bool allowClose = true;
  std::function<void()> onCloseQuery;  // runs inside the form's own handler
  std::shared_ptr<std::vector<std::string>> events = std::make_shared<std::vector<std::string>>();
};

}  // namespace storage_test
