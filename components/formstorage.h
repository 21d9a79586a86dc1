// TFormStorage: keeps a form's placement and a list of published properties
// of its components in the registry from one run to the next. It loads when asked (the form's
// creation handler does), saves when the window's close is allowed, and saves once more at the
// window's destruction if nothing was saved since the last load.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "components/component.h"
#include "components/forms.h"
#include "platform/win_types.h"

namespace vcl {

enum TPlacementOption : std::uint32_t {
  fpState = 1u << 0,
  fpPosition = 1u << 1,
  fpActiveControl = 1u << 2,
};
using TPlacementOptions = std::uint32_t;

class TFormStorage : public vcl::TComponent {
 public:
  explicit TFormStorage(vcl::TComponent* owner);
  ~TFormStorage() override;

  // Settings, as the owning form describes them: where the values live (a
  // key below RegistryRoot and a subkey named IniSection), and which
  // properties, as "Component.Property", one per line; the order is the
  // order of writing and of applying.
  std::string IniFileName;
  std::string IniSection;
  bool UseRegistry = true;
  win::HKey RegistryRoot = win::kHkeyCurrentUser;
  TPlacementOptions Options = fpState | fpPosition | fpActiveControl;
  int Version = 0;
  bool Active = true;
  std::vector<std::string> StoredProps;

  // Binds the list to the owner's components and takes over the owner's
  // close-query and destroy events.
  void Loaded() override;

  // Both raise vcl::ERegistryException; the caller's event reports it.
  void RestoreSettings();
  void SaveSettings();

  bool Restored() const { return restored_; }
  bool Saved() const { return saved_; }

  // A bound line: the value names use the spelling of the component and the
  // property, not of the line.
  struct Binding {
    vcl::TComponent* component;
    std::string property;
  };
  const std::vector<Binding>& Bindings() const { return bindings_; }

 private:
  class Key;

  vcl::TForm* Form() const;
  vcl::TComponent* FindOwned(const std::string& name) const;
  std::string ResolutionSuffix() const;
  int ScreenPixelsPerInch() const;

  static win::WindowPlacement PlacementOf(win::Hwnd hwnd);
  void RestorePlacement(Key& key);
  void RestoreState(Key& key);
  void RestoreProperties(Key& key);
  void RestoreActiveControl(Key& key);
  void RestoreMaxPosition();

  void SavePlacement(Key& key);
  void SaveProperties(Key& key);

  void HookEvents(vcl::TForm* form);

  std::vector<Binding> bindings_;
  bool restored_ = false;
  bool saved_ = false;
  bool destroying_ = false;
  vcl::TCloseQueryEvent formCloseQuery_;
  vcl::TNotifyEvent formDestroy_;
};

}  // namespace vcl
