/*
 * Saves a form's window placement, state, active control and chosen component properties to the
 * registry as text, and puts them back on a later run. Loaded turns the StoredProps lines into
 * bindings and wraps the form's close-query and destroy handlers, so a permitted close or the
 * destruction triggers SaveSettings. RestoreSettings has to be called from outside, normally by
 * the creation handler, and until it has run SaveSettings does nothing. Both directions open one
 * Key and share StoredValues, which keeps the value names identical for reading and writing. The
 * flags restored_, saved_ and destroying_ carry the state between these calls.
 */
#include "components/formstorage.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <optional>

#include "components/application.h"
#include "components/controls.h"
#include "components/registry.h"
#include "platform/win_api.h"

using namespace win;
using vcl::ERegistryException;
using vcl::SameText;
using vcl::TPropInfo;
using vcl::TPropKind;

namespace {

// Blanks and control characters go at both ends, on the way in and out.
std::string Trim(const std::string& s) {
  // The casts to unsigned char matter: where char is signed, an accented letter is negative and
  // would count as a blank. Text made only of blanks gives an empty string.
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// A signed decimal that fits 32 bits, nothing else.
std::optional<std::int32_t> ParseInt(const std::string& text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  // Empty text and a lone sign are not numbers.
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // The limit is one above INT_MAX so that "-2147483648" gets through to the negation; an
    // unsigned "2147483648" is refused by the range check after it. Stopping inside the loop also
    // keeps a long run of digits from overflowing the 64-bit value.
    if (value > static_cast<long long>(INT_MAX) + 1) return std::nullopt;
  }
  if (negative) value = -value;
  if (value > INT_MAX || value < INT_MIN) return std::nullopt;
  return static_cast<std::int32_t>(value);
}

std::int32_t IntOr(const std::string& text, std::int32_t fallback) {
  auto v = ParseInt(text);
  return v ? *v : fallback;
}

// Words separated by any of `delimiters`; runs of delimiters make no empty words.
std::vector<std::string> Words(const std::string& text, const char* delimiters) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    // strchr also finds the terminating zero of the delimiter list, so without the first test a
    // zero byte in the text would split a word.
    if (c != '\0' && std::strchr(delimiters, c)) {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word.push_back(c);
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// Narrowing to 32 bits keeps the text within what ParseInt accepts: an unsigned 4294967295 is
// written as "-1", and casting the number read back to unsigned gives the same bits.
std::string Decimal(std::int64_t v) { return std::to_string(static_cast<std::int32_t>(v)); }

std::string PropertyText(const TPropInfo& p) {
  switch (p.kind) {
    case TPropKind::Boolean:
    case TPropKind::Enumeration: {
      const std::int64_t v = p.getOrdinal();
      // An ordinal outside the identifier list is written as a number instead of indexing past its
      // end.
      if (v >= 0 && static_cast<size_t>(v) < p.identifiers.size()) return p.identifiers[v];
      return Decimal(v);
    }
    case TPropKind::Integer:
    case TPropKind::Color:
      return Decimal(p.getOrdinal());
    case TPropKind::String:
      return p.getString();
    case TPropKind::Set: {
      // Bit i stands for identifier i: with identifiers A, B and C, the value 5 becomes "[A,C]"
      // and 0 becomes "[]". The loop stops at 64 because a wider shift is undefined.
      const auto bits = static_cast<std::uint64_t>(p.getOrdinal());
      std::string text = "[";
      for (size_t i = 0; i < p.identifiers.size() && i < 64; ++i) {
        if (bits & (std::uint64_t{1} << i)) {
          if (text.size() > 1) text += ",";
          text += p.identifiers[i];
        }
      }
      return text + "]";
    }
    case TPropKind::Object:
      break;
  }
  return "";
}

// The inverse of PropertyText. Identifiers are compared through SameText, and unusable text is
// treated differently by kind: an enumeration stays as it is, a number becomes 0, and a set loses
// the words it does not know.
void ApplyPropertyText(const TPropInfo& p, const std::string& text) {
  switch (p.kind) {
    case TPropKind::Boolean:
    case TPropKind::Enumeration:
      for (size_t i = 0; i < p.identifiers.size(); ++i) {
        if (SameText(p.identifiers[i], text)) {
          p.setOrdinal(static_cast<std::int64_t>(i));
          return;
        }
      }
      return;  // no such identifier: the property keeps its value
    case TPropKind::Integer:
    case TPropKind::Color:
      p.setOrdinal(IntOr(text, 0));
      return;
    case TPropKind::String:
      p.setString(text);
      return;
    case TPropKind::Set: {
      std::uint64_t bits = 0;
      // The brackets count as delimiters, so "[A,C]" yields A and C, while "[]" yields no words
      // and clears the set.
      for (const auto& word : Words(text, " ,[]")) {
        for (size_t i = 0; i < p.identifiers.size() && i < 64; ++i)
          if (SameText(p.identifiers[i], word)) bits |= std::uint64_t{1} << i;
      }
      p.setOrdinal(static_cast<std::int64_t>(bits));
      return;
    }
    case TPropKind::Object:
      return;
  }
}

// The value properties stored for one bound line: the property itself, or
// for an object its published value properties in alphabetical order, each
// paired with the value name it is stored under.
std::vector<std::pair<std::string, const TPropInfo*>> StoredValues(vcl::TComponent* component,
                                                                   const std::string& property) {
  // The pairs point at the property records and do not copy them, so use the result while the
  // component and its object are alive.
  std::vector<std::pair<std::string, const TPropInfo*>> values;
  const TPropInfo* p = component->FindProperty(property);
  if (!p) return values;
  // The name comes from the component and the published property, not from the spelling in
  // StoredProps. Color inside the Font of Label1 is stored as "Label1_FontColor". Changing this
  // scheme orphans the values already stored.
  const std::string prefix = component->Name() + "_" + p->name;
  if (p->kind != TPropKind::Object) {
    values.emplace_back(prefix, p);
    return values;
  }
  vcl::TPersistent* object = p->getObject ? p->getObject() : nullptr;
  if (!object) return values;
  std::vector<const TPropInfo*> inner;
  for (const auto& q : object->Properties())
    if (q.kind != TPropKind::Object) inner.push_back(&q);
  // Case is ignored in the order; the stable sort keeps names that differ only in case in their
  // published order.
  std::stable_sort(inner.begin(), inner.end(), [](const TPropInfo* a, const TPropInfo* b) {
    return std::lexicographical_compare(a->name.begin(), a->name.end(), b->name.begin(),
                                        b->name.end(), [](char x, char y) {
                                          return std::toupper(static_cast<unsigned char>(x)) <
                                                 std::toupper(static_cast<unsigned char>(y));
                                        });
  });
  for (const TPropInfo* q : inner) values.emplace_back(prefix + q->name, q);
  return values;
}

}  // namespace

namespace vcl {

// The store's key, open for one load or one save. Every value lives in the
// section below it, which each read opens and closes again and each write
// creates, opens and closes again.
class TFormStorage::Key {
 public:
  // Whether the store opened is not checked here. IsOpen tells: without it Read finds nothing and
  // callers get their fallbacks, while SaveSettings throws.
  Key(HKey root, const std::string& path, std::string section) : section_(std::move(section)) {
    key_.SetRootKey(root);
    key_.OpenKey(path, true);
  }
  Key(const Key&) = delete;
  Key& operator=(const Key&) = delete;

  bool IsOpen() const { return key_.CurrentKey() != 0; }
  void Close() { key_.CloseKey(); }

  // The trimmed text, or nullopt when the section or the value is missing.
  std::optional<std::string> Read(const std::string& name) {
    if (!IsOpen()) return std::nullopt;
    vcl::TRegistry sub(kKeyRead);
    // The open store key acts as the root, so the section is looked up relative to it.
    sub.SetRootKey(key_.CurrentKey());
    if (!sub.OpenKey(section_, false)) return std::nullopt;
    auto text = sub.ReadStringIfPresent(name);
    if (!text) return std::nullopt;
    return Trim(*text);
  }

  // The fallback stands in only for a missing value; one that is present but blank comes back as
  // an empty string.
  std::string ReadString(const std::string& name, const std::string& fallback) {
    auto text = Read(name);
    return text ? *text : fallback;
  }

  // Here the fallback covers both a missing value and text that is not a 32-bit decimal.
  std::int32_t ReadInt(const std::string& name, std::int32_t fallback) {
    auto text = Read(name);
    return text ? IntOr(*text, fallback) : fallback;
  }

  // Expects an open store, which SaveSettings checks before its first write. Blanks at the ends of
  // the text are not kept.
  void Write(const std::string& name, const std::string& text) {
    vcl::TRegistry sub(kKeyAllAccess);
    sub.SetRootKey(key_.CurrentKey());
    sub.CreateKey(section_);
    if (!sub.OpenKey(section_, false)) return;  // created but not writable: this value is skipped
    sub.WriteString(name, Trim(text));
  }

  void WriteInt(const std::string& name, std::int64_t value) { Write(name, Decimal(value)); }

 private:
  vcl::TRegistry key_{kKeyAllAccess};
  std::string section_;
};

TFormStorage::TFormStorage(vcl::TComponent* owner) : vcl::TComponent(owner) {}

// The events it took over stay with the form: the form's destruction is
// the only way this component goes, and no event of the form runs after it.
TFormStorage::~TFormStorage() = default;

// Null when there is no owner or the owner is not a form; callers test for that before touching a
// window.
vcl::TForm* TFormStorage::Form() const { return Owner() ? Owner()->AsForm() : nullptr; }

// The form's own components first; then, in case a menu owns its items,
// the components those own.
vcl::TComponent* TFormStorage::FindOwned(const std::string& name) const {
  if (!Owner() || name.empty()) return nullptr;
  if (vcl::TComponent* c = Owner()->FindComponent(name)) return c;
  // A depth-first walk with its own stack. The owner goes in first so that its direct components
  // are pushed and their children reached; the lookup above has already given a direct component
  // precedence over a nested one of the same name.
  std::vector<const vcl::TComponent*> pending{Owner()};
  while (!pending.empty()) {
    const vcl::TComponent* parent = pending.back();
    pending.pop_back();
    for (vcl::TComponent* c : parent->Components()) {
      if (SameText(c->Name(), name)) return c;
      pending.push_back(c);
    }
  }
  return nullptr;
}

// TForm::FinishCreation calls this before OnCreate, so the bindings are ready when the creation
// handler restores. A line such as "Edit1.Text" is split at its first dot; lines without a dot, or
// naming an unknown component or property, are dropped silently.
void TFormStorage::Loaded() {
  bindings_.clear();
  for (const std::string& line : StoredProps) {
    const size_t dot = line.find('.');
    if (dot == std::string::npos) continue;
    vcl::TComponent* component = FindOwned(Trim(line.substr(0, dot)));
    if (!component) continue;
    const TPropInfo* p = component->FindProperty(Trim(line.substr(dot + 1)));
    if (!p) continue;
    bindings_.push_back(Binding{component, p->name});
  }
  if (vcl::TForm* form = Form()) HookEvents(form);
}

// The form's own handlers must be assigned by now, since they are copied and called from the
// wrappers. Run it once per form: a second pass would keep the wrapper as the form's handler, and
// it would then call itself.
void TFormStorage::HookEvents(vcl::TForm* form) {
  if (!Active) return;
  // The show event stays the form's own: the settings are loaded once, by
  // the creation handler. Loading again on every show would put the last
  // run's choices back over this run's without telling the shell.
  formCloseQuery_ = form->OnCloseQuery;
  // The form's handler decides first, so a refused close writes nothing.
  form->OnCloseQuery = [this](vcl::TObject* sender, bool& canClose) {
    if (formCloseQuery_) formCloseQuery_(sender, canClose);
    if (canClose) SaveSettings();
  };
  formDestroy_ = form->OnDestroy;
  form->OnDestroy = [this](vcl::TObject* sender) {
    // Saves only if no save has completed since the last restore, for instance when the form goes
    // without a close query or when the save there threw.
    if (!saved_) {
      // The guard clears destroying_ even when SaveSettings throws.
      struct Flag {
        bool& f;
        ~Flag() { f = false; }
      } reset{destroying_};
      destroying_ = true;
      SaveSettings();
    }
    if (formDestroy_) formDestroy_(sender);
  };
}

// On a 1920 by 1080 primary screen this gives "(1920x1080)", so each resolution keeps its own
// position values.
std::string TFormStorage::ResolutionSuffix() const {
  return "(" + Decimal(Api().windows.GetSystemMetrics(kSmCxScreen)) + "x" +
         Decimal(Api().windows.GetSystemMetrics(kSmCyScreen)) + ")";
}

int TFormStorage::ScreenPixelsPerInch() const {
  const Hdc dc = Api().gdi.GetDC(0);
  const int ppi = Api().gdi.GetDeviceCaps(dc, kLogPixelsY);
  Api().gdi.ReleaseDC(0, dc);
  return ppi;
}

void TFormStorage::RestoreSettings() {
  saved_ = false;
  Key key(RegistryRoot, IniFileName, IniSection);
  // Settings written under a lower Version are ignored: with Version 3, a stored 2 is skipped and
  // a 3 or 4 is used. A missing number counts as 0.
  if (key.ReadInt("FormVersion", 0) >= Version) {
    if (Options & fpPosition) RestorePlacement(key);
    if (Options & fpState) RestoreState(key);
    // Set before the properties are applied, so an error from here on does not block later saves.
    restored_ = true;
    RestoreProperties(key);
    if (Options & fpActiveControl) RestoreActiveControl(key);
  }
  // Also reached when the stored settings were too old, so that the next save can replace them.
  restored_ = true;
  key.Close();
  RestoreMaxPosition();
}

// A hidden window's placement must not show it when it is set again.
WindowPlacement TFormStorage::PlacementOf(Hwnd hwnd) {
  WindowPlacement wp;
  // Windows requires the structure's size before the call: three 32-bit fields, two points and a
  // rectangle, 12 + 16 + 16 = 44 bytes.
  wp.length = 44;
  Api().windows.GetWindowPlacement(hwnd, &wp);
  if (!Api().windows.IsWindowVisible(hwnd)) wp.showCmd = kSwHide;
  return wp;
}

void TFormStorage::RestorePlacement(Key& key) {
  vcl::TForm* form = Form();
  if (!form) return;
  const Hwnd hwnd = form->Handle();
  // Starting from the current placement lets whatever the store lacks keep its present value.
  WindowPlacement wp = PlacementOf(hwnd);
  wp.flags = static_cast<DWord>(key.ReadInt("Flags", static_cast<std::int32_t>(wp.flags)));

  const std::string suffix = ResolutionSuffix();
  bool found = false;
  std::string text = key.ReadString("MinMaxPos" + suffix, "");
  // The plain name holds the position saved last at any resolution, and serves when this one has
  // none of its own.
  if (text.empty()) text = key.ReadString("MinMaxPos", "");
  if (!text.empty()) {
    const auto w = Words(text, " ,");
    // Missing or unreadable numbers become 0 here, whereas the normal position below falls back to
    // the window's current edges.
    auto word = [&](size_t i) { return i < w.size() ? IntOr(w[i], 0) : 0; };
    wp.ptMinPosition = Point{word(0), word(1)};
    wp.ptMaxPosition = Point{word(2), word(3)};
    found = true;
  }
  text = key.ReadString("NormPos" + suffix, "");
  if (text.empty()) text = key.ReadString("NormPos", "");
  if (!text.empty()) {
    Rect bounds;
    Api().windows.GetWindowRect(hwnd, &bounds);
    const auto w = Words(text, " ,");
    auto word = [&](size_t i, int current) {
      return i < w.size() ? IntOr(w[i], current) : current;
    };
    wp.rcNormalPosition = Rect{word(0, bounds.left), word(1, bounds.top), word(2, bounds.right),
                               word(3, bounds.bottom)};
    found = true;
  }
  const int screenPpi = ScreenPixelsPerInch();
  const int storedPpi = key.ReadInt("PixelsPerInch", screenPpi);
  // Coordinates are in pixels, so a position saved at 96 per inch is not applied at 144. A store
  // without PixelsPerInch counts as matching. The width test rejects an empty rectangle such as
  // "0,0,0,0".
  if (found && storedPpi == screenPpi && wp.rcNormalPosition.right > wp.rcNormalPosition.left)
    Api().windows.SetWindowPlacement(hwnd, wp);
}

void TFormStorage::RestoreState(Key& key) {
  vcl::TForm* form = Form();
  if (!form) return;
  // A missing ShowCmd reads as 0 and ends in the default case. On a hidden form SetWindowState
  // only records the state for the next Show.
  switch (key.ReadInt("ShowCmd", 0)) {
    case kSwShowMinimized:
    case kSwMinimize:
    case 7:  // SW_SHOWMINNOACTIVE
      // The application minimises itself once its loop runs; the tray icon
      // turns that into hiding to the tray.
      form->SetWindowState(vcl::wsNormal);
      if (vcl::Application && vcl::Application->Handle() != 0)
        Api().windows.PostMessageA(vcl::Application->Handle(), kWmSysCommand, kScMinimize, 0);
      break;
    case kSwMaximize:
      form->SetWindowState(vcl::wsMaximized);
      break;
    default:
      form->SetWindowState(vcl::wsNormal);
      break;
  }
}

void TFormStorage::RestoreProperties(Key& key) {
  for (const Binding& b : bindings_) {
    for (const auto& [name, prop] : StoredValues(b.component, b.property)) {
      // One bad value costs only its own property.
      try {
        // The fallback is the property's current value as text, so a missing entry sets the
        // property to what it already holds, with the same trimming a stored value gets.
        ApplyPropertyText(*prop, key.ReadString(name, Trim(PropertyText(*prop))));
      } catch (const std::exception&) {
      }
    }
  }
}

void TFormStorage::RestoreActiveControl(Key& key) {
  vcl::TForm* form = Form();
  const std::string name = key.ReadString("ActiveControl", "");
  if (!form || name.empty()) return;
  vcl::TComponent* owned = FindOwned(name);
  // The stored name may now belong to a component that is no control, which gives null.
  vcl::TControl* control = owned ? owned->AsControl() : nullptr;
  if (control && form->Showing() && control->CanFocus()) form->SetActiveControl(control);
}

void TFormStorage::RestoreMaxPosition() {
  vcl::TForm* form = Form();
  if (!form) return;
  const Hwnd hwnd = form->Handle();
  WindowPlacement wp = PlacementOf(hwnd);
  // Overrides the maximised position RestorePlacement may have set. With frame metrics of 8 and 8
  // it is (-8,-8), which puts the frame beyond the screen's top-left corner.
  wp.ptMaxPosition = Point{-Api().windows.GetSystemMetrics(kSmCxFrame),
                           -Api().windows.GetSystemMetrics(kSmCyFrame)};
  Api().windows.SetWindowPlacement(hwnd, wp);
}

void TFormStorage::SaveSettings() {
  // Without a restore first, the designed defaults would overwrite what the last run stored.
  if (!restored_) return;
  Key key(RegistryRoot, IniFileName, IniSection);
  if (!key.IsOpen()) throw ERegistryException("Failed to create key " + IniFileName);
  key.WriteInt("FormVersion", Version);
  if (Options & (fpState | fpPosition)) SavePlacement(key);
  if (Options & fpActiveControl) {
    vcl::TForm* form = Form();
    // With no active control nothing is written, and an earlier name stays in the store.
    if (form && form->ActiveControl()) key.Write("ActiveControl", form->ActiveControl()->Name());
  }
  // "1" is written only when the save comes from the destroy handler; RestoreSettings does not
  // read this value.
  key.Write("Visible", destroying_ ? "1" : "0");
  SaveProperties(key);
  // Set only after everything is written: an exception on the way leaves it false, and the destroy
  // handler tries again.
  saved_ = true;
  key.Close();
}

void TFormStorage::SavePlacement(Key& key) {
  vcl::TForm* form = Form();
  if (!form) return;
  WindowPlacement wp;
  wp.length = 44;
  Api().windows.GetWindowPlacement(form->Handle(), &wp);
  // The main form minimises through the application's window, so that window is the one asked.
  if (vcl::Application && Api().windows.IsIconic(vcl::Application->Handle()))
    wp.showCmd = kSwShowMinimized;
  key.WriteInt("Flags", wp.flags);
  key.WriteInt("ShowCmd", wp.showCmd);
  key.WriteInt("PixelsPerInch", ScreenPixelsPerInch());
  const std::string suffix = ResolutionSuffix();
  // RestorePlacement reads these four numbers by position, so their order must stay the same in
  // both places.
  const std::string minMax = Decimal(wp.ptMinPosition.x) + "," + Decimal(wp.ptMinPosition.y) + "," +
                             Decimal(wp.ptMaxPosition.x) + "," + Decimal(wp.ptMaxPosition.y);
  key.Write("MinMaxPos" + suffix, minMax);
  key.Write("MinMaxPos", minMax);
  const std::string normal =
      Decimal(wp.rcNormalPosition.left) + "," + Decimal(wp.rcNormalPosition.top) + "," +
      Decimal(wp.rcNormalPosition.right) + "," + Decimal(wp.rcNormalPosition.bottom);
  key.Write("NormPos" + suffix, normal);
  key.Write("NormPos", normal);
}

// Errors are not caught for each property as they are when restoring: one ends the save and
// reaches the caller of SaveSettings.
void TFormStorage::SaveProperties(Key& key) {
  for (const Binding& b : bindings_)
    for (const auto& [name, prop] : StoredValues(b.component, b.property))
      key.Write(name, PropertyText(*prop));
}

}  // namespace vcl
