/*
 * Keeps three things in step: the list of bindings in memory, the keys registered with Windows and
 * the values in the registry. Load fills the list from the registry and sets aside what it cannot
 * bind; Bind changes one binding at a time, registering new keys before it stores them and letting
 * go of the old ones last. A press arrives at the hidden window as WM_HOTKEY, where WndProc finds
 * the entry by its id and passes its action to OnHotkey.
 */
#include "app/Hotkeys.h"

#include "app/CommandLine.h"
#include "components/application.h"
#include "components/registry.h"
#include "platform/text.h"
#include "platform/win_api.h"

namespace {

// The stored bindings' key, open for as long as it lives.
class Key {
 public:
  // With `create` the subkey is made if need be and opened for writing; without it a missing
  // subkey stays missing. Either failure leaves the handle 0, which callers test.
  explicit Key(bool create) {
    auto& registry = win::Api().registry;
    const win::Long status =
        create ? registry.RegCreateKeyExA(win::kHkeyCurrentUser, THotkeys::kKeyPath, 0,
                                          win::kKeyAllAccess, &key_, nullptr)
               : registry.RegOpenKeyExA(win::kHkeyCurrentUser, THotkeys::kKeyPath, 0, win::kKeyRead,
                                        &key_);
    if (status != win::kErrorSuccess) key_ = 0;
  }
  ~Key() {
    if (key_) win::Api().registry.RegCloseKey(key_);
  }
  // A copy would close the same handle twice.
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;
  win::HKey handle() const { return key_; }

 private:
  win::HKey key_ = 0;
};

[[noreturn]] void WriteFailed(win::Text what, win::Text action = "") {
  throw vcl::ERegistryException(win::Cat({"The hotkey ", what, action, " could not be stored"}));
}

using cmdline::Quoted;
// What a stored value that is no binding shows of itself.
using cmdline::Shown;

}  // namespace

THotkeys::THotkeys(vcl::TComponent* owner) : vcl::TComponent(owner) {
  // A window nobody sees, as the one instance's door.
  window_ = win::Api().windows.CreateWindowExA(
      win::kWsExToolWindow, "THotkeys", "", win::kWsPopup, 0, 0, 0, 0, 0,
      [this](win::Hwnd hwnd, win::DWord msg, win::WParam wParam, win::LParam lParam) {
        // Windows sends the first messages before CreateWindowExA returns, and WndProc needs the
        // handle for them already.
        if (!window_) window_ = hwnd;
        return WndProc(msg, wParam, lParam);
      });
}

THotkeys::~THotkeys() {
  // The keys go first, since unregistering them needs the window.
  for (Entry& e : entries_) Release(e);
  if (window_) win::Api().windows.DestroyWindow(window_);
}

win::LResult THotkeys::WndProc(win::DWord msg, win::WParam wParam, win::LParam lParam) {
  if (msg == win::kWmHotKey) {
    // A closing program runs nothing that its close would have to undo.
    if (vcl::Application && vcl::Application->Closing()) return 0;
    for (const Entry& e : entries_) {
      // An id that matches no held entry, such as that of a press still queued when its key was
      // released, runs nothing.
      if (!e.held || e.id != static_cast<int>(wParam) || !OnHotkey) continue;
      const std::string action = e.action;  // the handler may bind anew
      if (vcl::Application)
        vcl::Application->Guard([this, &action] { OnHotkey(action); });
      else
        OnHotkey(action);
      // The handler may have changed `entries_`, so the loop must not go on after it.
      break;
    }
    return 0;
  }
  return win::Api().windows.DefWindowProcA(window_, msg, wParam, lParam);
}

// Each try takes a fresh id, so a binding's old and new keys can be registered side by side while
// Bind changes over. A refused entry keeps its keys with `held` false.
bool THotkeys::Hold(Entry& entry) {
  if (!window_) return false;
  entry.id = nextId_++;
  entry.held =
      win::Api().windows.RegisterHotKey(window_, entry.id, entry.keys.modifiers, entry.keys.vk);
  return entry.held;
}

void THotkeys::Release(Entry& entry) {
  if (entry.held) win::Api().windows.UnregisterHotKey(window_, entry.id);
  entry.held = false;
}

// The pointer goes into the vector and is good only until an entry is added or removed.
THotkeys::Entry* THotkeys::Find(const std::string& action) {
  for (Entry& e : entries_)
    if (e.action == action) return &e;
  return nullptr;
}

void THotkeys::Load() {
  // Keys still held from an earlier load would make their own registration fail below.
  for (Entry& e : entries_) Release(e);
  entries_.clear();
  skipped_.clear();
  const Key key(false);
  if (!key.handle()) return;
  auto& registry = win::Api().registry;
  // In the order of their names, whatever order the registry gives.
  std::vector<std::string> names;
  std::string name;
  for (win::DWord i = 0; registry.RegEnumValueA(key.handle(), i, &name) == win::kErrorSuccess;
       ++i) {
    // Sorting makes the outcome steady: when two values name the same keys, the one whose name
    // comes first gets them.
    auto at = names.begin();
    while (at != names.end() && *at < name) ++at;
    names.insert(at, name);
  }
  for (const std::string& n : names) {
    win::DWord type = 0;
    std::string data;
    const bool read =
        registry.RegQueryValueExA(key.handle(), n, &type, &data, nullptr) == win::kErrorSuccess;
    const auto action = hotkey::ParseAction(n);
    const std::string named = action.value ? *action.value : std::string();
    if (!read || type != win::kRegSz) {
      skipped_.push_back({named, win::Cat({Shown(n), " (skipped: not a text value)"})});
      continue;
    }
    // The text is stored with its closing zero, which ParseKeys would take for part of the key's
    // name.
    if (!data.empty() && data.back() == '\0') data.pop_back();
    const auto keys = hotkey::ParseKeys(data);
    // A bad action is reported before bad keys, and an empty `why` means that both were
    // understood.
    const std::string why = !action.value ? action.error : !keys.value ? keys.error : "";
    if (!why.empty()) {
      skipped_.push_back(
          {named, win::Cat({Shown(n), "=", Shown(data), " (skipped: ", Shown(why), ")"})});
      continue;
    }
    Entry entry{*action.value, *keys.value};
    const Entry* twin = Find(entry.action);
    // Keys are unique among the entries, so at most one can match here.
    for (const Entry& e : entries_)
      if (e.keys == entry.keys) twin = &e;
    if (twin) {
      skipped_.push_back({named, win::Cat({Shown(n), "=", Shown(data), " (skipped: the keys of ",
                                           twin->action, ")"})});
      continue;
    }
    Hold(entry);  // keys held elsewhere stay bound, in use
    entries_.push_back(entry);
  }
}

// Plays the bindings through on a copy of the list, each seeing the effect of those before it. A
// list may therefore free keys in one binding and give them to another action in the next.
void THotkeys::Check(const std::vector<std::string>& bindings) const {
  std::vector<hotkey::Binding> bound;
  for (const Entry& e : entries_) bound.push_back({e.action, e.keys});
  for (const std::string& text : bindings) {
    const auto binding = hotkey::ParseBinding(text);
    if (!binding.value) throw cmdline::Refusal(binding.error, true);
    // Claim hands back only a binding whose keys equal given ones, so `holder` has keys to format.
    if (const auto holder = hotkey::Claim(bound, *binding.value))
      throw cmdline::Refusal(
          win::Cat({Quoted(text), " binds the keys ", hotkey::FormatKeys(*holder->keys), " that ",
                    Quoted(hotkey::FormatBinding(*holder)), " binds already"}),
          true);
  }
}

void THotkeys::Bind(const std::string& text) {
  const auto binding = hotkey::ParseBinding(text);
  if (!binding.value) throw cmdline::Refusal(binding.error, true);
  const hotkey::Binding& b = *binding.value;
  // Refuses keys of another action of this program before anything is registered or stored.
  Check({text});
  auto& registry = win::Api().registry;
  // Points into `entries_`, so it must not be used once an entry has been inserted or erased.
  Entry* old = Find(b.action);
  if (!b.keys) {
    // What the start skipped is stored too, and a later start would bind it.
    if (!old && !HasSkipped(b.action)) return;
    bool empty = false;
    {
      // The block closes this handle before the subkey is deleted further down.
      const Key key(true);
      if (!key.handle()) WriteFailed("unbinding of ", b.action);
      const win::Long status = registry.RegDeleteValueA(key.handle(), b.action);
      // A value that is already gone is as good as deleted. On another failure the binding stays
      // in memory with its keys held.
      if (status != win::kErrorSuccess && status != win::kErrorFileNotFound)
        WriteFailed("unbinding of ", b.action);
      ForgetSkipped(b.action);
      std::string name;
      // Only a plain answer that there are no more values counts as empty; after another error the
      // subkey is left alone.
      empty = registry.RegEnumValueA(key.handle(), 0, &name) == win::kErrorNoMoreItems;
    }
    if (old) {
      Release(*old);
      entries_.erase(entries_.begin() + (old - entries_.data()));
    }
    // With the last binding the subkey goes too.
    if (empty) registry.RegDeleteKeyA(win::kHkeyCurrentUser, kKeyPath);
    return;
  }
  // Already bound and held, so nothing needs registering or writing.
  if (old && old->keys == *b.keys && old->held) return;
  Entry entry{b.action, *b.keys};
  // Keys held by this binding already that another program took at start
  // are asked for again; another program's keys are never stored.
  if (old && old->keys == *b.keys) Release(*old);
  // The new keys are registered while the old ones are still held, so a refusal leaves the earlier
  // binding working.
  if (!Hold(entry)) {
    // For unchanged keys the fresh entry, not held, takes the old one's place, and the binding
    // goes on being listed as in use.
    if (old && old->keys == *b.keys) *old = entry;
    const bool rebinding = old && old->keys != entry.keys;
    throw cmdline::Refusal(
        win::Cat({"The keys ", hotkey::FormatKeys(entry.keys), " are in use by another program",
                  rebinding ? "; " : "", rebinding ? b.action : "", rebinding ? " keeps " : "",
                  rebinding ? hotkey::FormatKeys(old->keys) : std::string()}),
        false);
  }
  {
    const Key key(true);
    // A text value's data includes its closing zero, added here by hand; Load takes it off again.
    if (!key.handle() || registry.RegSetValueExA(key.handle(), b.action, win::kRegSz,
                                                 hotkey::FormatKeys(entry.keys) +
                                                     std::string(1, '\0')) != win::kErrorSuccess) {
      // The new registration is undone before the throw, while the old entry has not been touched
      // yet.
      Release(entry);
      WriteFailed(hotkey::FormatBinding(b));
    }
    // The value just written replaces the one the start skipped.
    ForgetSkipped(b.action);
  }
  if (old) {
    // Lets go of the old registration by its own id before the new entry, with another id,
    // overwrites it.
    Release(*old);
    *old = entry;
  } else {
    // Inserting before the first action that is not smaller keeps the list in order.
    auto at = entries_.begin();
    while (at != entries_.end() && at->action < entry.action) ++at;
    entries_.insert(at, entry);
  }
}

bool THotkeys::HasSkipped(const std::string& action) const {
  for (const Skipped& s : skipped_)
    if (s.action == action) return true;
  return false;
}

void THotkeys::ForgetSkipped(const std::string& action) {
  // Runs backwards because erasing moves the later items down.
  for (size_t i = skipped_.size(); i-- > 0;)
    if (skipped_[i].action == action) skipped_.erase(skipped_.begin() + static_cast<long>(i));
}

// The bindings come first, and the skipped values follow only when asked for.
std::vector<std::string> THotkeys::Lines(bool skipped) const {
  std::vector<std::string> lines;
  for (const Entry& e : entries_)
    lines.push_back(
        win::Cat({e.action, "=", hotkey::FormatKeys(e.keys), e.held ? "" : " (in use)"}));
  if (skipped)
    for (const Skipped& s : skipped_) lines.push_back(s.line);
  return lines;
}
