// THotkeys: the program's key combinations for the whole system. Each
// binding is held with RegisterHotKey on a hidden window of its own and
// stored beside the settings, one text value per action in the subkey
// Hotkeys, which exists only while a binding does. Nothing runs between two
// presses: no timer, no keyboard hook.
#pragma once

#include <string>
#include <vector>

#include "platform/function.h"
#include "app/HotkeyBinding.h"
#include "components/component.h"
#include "platform/win_types.h"

class THotkeys : public vcl::TComponent {
 public:
  static constexpr char kKeyPath[] = "Software\\Quillaro\\Nimbrel! 2000\\Hotkeys";

  explicit THotkeys(vcl::TComponent* owner);
  // Lets go of every key; the stored bindings stay.
  ~THotkeys() override;

  // The keys of `action` (spelt as hotkey::ParseAction spells it) were pressed.
  win::Function<void(const std::string& action)> OnHotkey;

  // Takes the stored bindings and holds their keys. Keys another program
  // holds by then stay stored, marked in use; a value that is no binding is
  // skipped and listed. Never raises and never asks anything.
  void Load();

  // Raises cmdline::Refusal (bad input) when one of these "ACTION=KEYS"
  // bindings, applied in order, would give keys already bound to another
  // action a second one. Nothing changes.
  void Check(const std::vector<std::string>& bindings) const;
  // Binds (or with no keys unbinds) as --hotkey does. Keys another program
  // holds raise cmdline::Refusal and leave the stored bindings as they were;
  // a failed write raises vcl::ERegistryException.
  void Bind(const std::string& binding);

  // One "ACTION=KEYS" line per binding, " (in use)" after one whose keys
  // another program holds; with `skipped`, also the stored values that are
  // no binding, named, with why.
  std::vector<std::string> Lines(bool skipped) const;

  win::Hwnd WindowHandle() const { return window_; }

 private:
  struct Entry {
    std::string action;
    hotkey::Keys keys;
    int id = 0;
    bool held = false;
  };
  // A stored value the start did not bind: the action it names (empty when
  // none) and the line --hotkeys shows for it.
  struct Skipped {
    std::string action;
    std::string line;
  };
  win::LResult WndProc(win::DWord msg, win::WParam wParam, win::LParam lParam);
  bool Hold(Entry& entry);
  void Release(Entry& entry);
  Entry* Find(const std::string& action);
  // A skipped value is stored under its action's name (Windows compares
  // names in any case): once that value is written or removed, its line goes.
  void ForgetSkipped(const std::string& action);
  bool HasSkipped(const std::string& action) const;

  win::Hwnd window_ = 0;
  int nextId_ = 1;
  std::vector<Entry> entries_;        // in the order of their actions
  std::vector<Skipped> skipped_;  // in the order of their names
};
