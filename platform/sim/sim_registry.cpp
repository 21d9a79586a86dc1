/*
 * Simulates the registry as a tree of keys in memory under three roots. The API calls journal
 * themselves, turn a handle into a root and a path, and walk the tree again from there; an open
 * handle stores no pointer to its key. The functions for arranging and reading take full text
 * paths instead and go round the journal, the handles and the write denials, so a test can set up
 * any state. Write denial is a mark on a key that also covers what lies beneath it, and it is
 * looked at when keys are opened, created or deleted.
 */
#include "platform/sim/sim_registry.h"

#include <iterator>
#include <stdexcept>

namespace sim {

namespace {

// True if either write right is asked for. Opening a denied key just for reading passes this test
// and succeeds.
bool Writes(DWord access) { return (access & (kKeySetValue | kKeyCreateSubKey)) != 0; }

std::string KeyName(HKey key) {
  switch (key) {
    case kHkeyClassesRoot:
      return "HKEY_CLASSES_ROOT";
    case kHkeyCurrentUser:
      return "HKEY_CURRENT_USER";
    case kHkeyLocalMachine:
      return "HKEY_LOCAL_MACHINE";
    default:
      return Hex(key);
  }
}

}  // namespace

Registry::Registry(Journal& journal, HandleCounter& handles)
    : journal_(journal), handles_(handles) {
  // Indexing creates the three roots. Lookups use find, so a root not listed here stays unknown.
  roots_[kHkeyClassesRoot];
  roots_[kHkeyCurrentUser];
  roots_[kHkeyLocalMachine];
}

// -------------------------------------------------------- the tree

std::vector<std::string> Registry::Split(const std::string& path) {
  std::vector<std::string> parts;
  std::string cur;
  // Empty parts are dropped, so leading, trailing and doubled backslashes do no harm:
  // "\Software\\App\" gives Software and App. An empty path gives no parts and so means the
  // starting key itself.
  for (char c : path) {
    if (c == '\\') {
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);
  return parts;
}

RegKey* Registry::RootKey(HKey root) {
  auto it = roots_.find(root);
  return it == roots_.end() ? nullptr : &it->second;
}

// Walks down from the root and returns null as soon as a part is missing. denied becomes true if
// the root or any key met on the way is marked, so one mark protects the whole tree below it. It
// is reported even when the key is not found, covering the part of the path that exists.
RegKey* Registry::Resolve(HKey root, const std::vector<std::string>& path, bool* denied) {
  RegKey* k = RootKey(root);
  bool deny = k && k->denyWrite;
  for (const auto& part : path) {
    if (!k) break;
    auto it = k->subkeys.find(part);
    k = it == k->subkeys.end() ? nullptr : &it->second;
    if (k && k->denyWrite) deny = true;
  }
  if (denied) *denied = deny;
  return k;
}

bool Registry::ResolveHandle(HKey key, HKey* root, std::vector<std::string>* path, DWord* access) {
  // The predefined roots work as handles without being opened and carry full access.
  if (RootKey(key)) {
    *root = key;
    path->clear();
    *access = kKeyAllAccess;
    return true;
  }
  auto it = openKeys_.find(key);
  if (it == openKeys_.end()) return false;
  *root = it->second.root;
  *path = it->second.path;
  *access = it->second.access;
  // An open handle is good only while its path still leads to a key. Once the key is deleted,
  // calls on the handle report an invalid handle; if a key is made again at that path, the handle
  // works again. A true result therefore promises callers that resolving this path gives a
  // non-null key.
  return Resolve(*root, *path) != nullptr;
}

// ------------------------------------------------------- the calls

Long Registry::RegOpenKeyExA(HKey rootKey, Text subKey, DWord options, DWord access,
                             HKey* result) {
  *result = 0;
  if (auto e = journal_.Record("RegOpenKeyExA", KeyName(rootKey) + ", " + Quote(subKey) + ", " +
                                                    Dec(options) + ", " + Hex(access)))
    return *e;
  HKey root;
  std::vector<std::string> path;
  DWord parentAccess;
  if (!ResolveHandle(rootKey, &root, &path, &parentAccess)) {
    return Answer(kErrorInvalidHandle);
  }
  // The sub-key is relative to the handle, so its parts go after the path the handle was opened
  // with.
  for (const auto& p : Split(subKey)) path.push_back(p);
  bool denied = false;
  if (!Resolve(root, path, &denied)) {
    return Answer(kErrorFileNotFound);
  }
  // Checked after existence, so a missing key under a denied one reports not found, not access
  // denied.
  if (denied && Writes(access)) {
    return Answer(kErrorAccessDenied);
  }
  *result = 0x5000 + (handles_.Next()) * 4;
  // Stores the requested access, which later value writes are checked against. Handles step by 4
  // from 0x5000: counter value 0x100 gives 0x5400.
  openKeys_[*result] = OpenKey{root, path, access};
  journal_.SetResult("0 " + Hex(*result));
  return kErrorSuccess;
}

Long Registry::RegCreateKeyExA(HKey rootKey, Text subKey, DWord options, DWord access,
                               HKey* result, DWord* disposition) {
  *result = 0;
  if (auto e = journal_.Record("RegCreateKeyExA", KeyName(rootKey) + ", " + Quote(subKey) + ", " +
                                                      Dec(options) + ", " + Hex(access)))
    return *e;
  HKey root;
  std::vector<std::string> path;
  DWord parentAccess;
  if (!ResolveHandle(rootKey, &root, &path, &parentAccess)) {
    return Answer(kErrorInvalidHandle);
  }
  const auto parts = Split(subKey);
  bool denied = false;
  std::vector<std::string> full = path;
  for (const auto& p : parts) full.push_back(p);
  // The full path is tried first. If it exists the call acts like an open, and the volatile option
  // has no effect on the key.
  RegKey* k = Resolve(root, full, &denied);
  DWord disp = kRegOpenedExistingKey;
  if (!k) {
    // Creating needs write access where the new keys go.
    RegKey* cur = Resolve(root, path, &denied);
    bool deny = denied;
    // Goes down as far as keys exist, leaving cur at the deepest one, which is where the first new
    // key will hang. A denial on the handle's path or on any key passed on the way counts.
    for (const auto& p : parts) {
      if (cur->denyWrite) deny = true;
      auto it = cur->subkeys.find(p);
      if (it == cur->subkeys.end()) break;
      cur = &it->second;
    }
    if (deny || cur->denyWrite) {
      return Answer(kErrorAccessDenied);
    }
    const bool makeVolatile = (options & kRegOptionVolatile) != 0;
    // A lasting key cannot live under one that disappears at logoff. This is decided before
    // anything is added, so a refused call leaves no half-made path.
    if (cur->isVolatile && !makeVolatile) {
      return Answer(kErrorChildMustBeVolatile);
    }
    cur = Resolve(root, path);
    for (const auto& p : parts) {
      // Keys that exist are passed through unchanged; each one made here gets the same volatile
      // mark. With Software present, "Software\A\B" makes A and B, both volatile if the option was
      // given.
      auto [it, made] = cur->subkeys.try_emplace(p);
      if (made) it->second.isVolatile = makeVolatile;
      cur = &it->second;
    }
    disp = kRegCreatedNewKey;
  } else if (denied && Writes(access)) {
    return Answer(kErrorAccessDenied);
  }
  // Callers that do not care whether the key was new may pass null.
  if (disposition) *disposition = disp;
  *result = 0x5000 + (handles_.Next()) * 4;
  openKeys_[*result] = OpenKey{root, full, access};
  journal_.SetResult("0 " + Hex(*result));
  return kErrorSuccess;
}

Long Registry::RegQueryValueExA(HKey key, Text name, DWord* type, std::string* data,
                                DWord* size) {
  // The journal shows whether a buffer was given, which separates a query for the size from one
  // that reads the data.
  if (auto e = journal_.Record("RegQueryValueExA", KeyName(key) + ", " + Quote(name) + ", " +
                                                       (data ? "buffer" : "NULL")))
    return *e;
  HKey root;
  std::vector<std::string> path;
  DWord access;
  if (!ResolveHandle(key, &root, &path, &access)) {
    return Answer(kErrorInvalidHandle);
  }
  RegKey* k = Resolve(root, path);
  // k cannot be null here, because ResolveHandle has just found the key.
  auto it = k->values.find(name);
  if (it == k->values.end()) {
    return Answer(kErrorFileNotFound);
  }
  if (type) *type = it->second.type;
  // Counts the stored bytes, including a string's closing NUL: "abc" set with SetString gives 4.
  // The three outputs are each optional.
  if (size) *size = static_cast<DWord>(it->second.data.size());
  if (data) *data = it->second.data;
  return Answer(kErrorSuccess);
}

Long Registry::RegSetValueExA(HKey key, Text name, DWord type,
                              const std::string& data) {
  std::string shown = data;
  // Drops one closing NUL from the journal text alone. The stored data keeps it, and the size in
  // the journal counts it.
  if (!shown.empty() && shown.back() == '\0') shown.pop_back();
  if (auto e =
          journal_.Record("RegSetValueExA", KeyName(key) + ", " + Quote(name) + ", " + Dec(type) +
                                                ", " + Quote(shown) + ", " + Dec(data.size())))
    return *e;
  HKey root;
  std::vector<std::string> path;
  DWord access;
  if (!ResolveHandle(key, &root, &path, &access)) {
    return Answer(kErrorInvalidHandle);
  }
  // The access asked for at opening decides. A denial placed on the key afterwards does not stop a
  // handle that already has the right to write.
  if (!(access & kKeySetValue)) {
    return Answer(kErrorAccessDenied);
  }
  // Replaces an existing value completely, type included.
  Resolve(root, path)->values[name] = RegValue{type, data};
  return Answer(kErrorSuccess);
}

Long Registry::RegDeleteValueA(HKey key, Text name) {
  if (auto e = journal_.Record("RegDeleteValueA", KeyName(key) + ", " + Quote(name))) return *e;
  HKey root;
  std::vector<std::string> path;
  DWord access;
  if (!ResolveHandle(key, &root, &path, &access)) {
    return Answer(kErrorInvalidHandle);
  }
  if (!(access & kKeySetValue)) {
    return Answer(kErrorAccessDenied);
  }
  // erase returns how many it removed, so 0 means there was no such value.
  if (Resolve(root, path)->values.erase(name) == 0) {
    return Answer(kErrorFileNotFound);
  }
  return Answer(kErrorSuccess);
}

Long Registry::RegDeleteKeyA(HKey rootKey, Text subKey) {
  if (auto e = journal_.Record("RegDeleteKeyA", KeyName(rootKey) + ", " + Quote(subKey))) return *e;
  HKey root;
  std::vector<std::string> path;
  DWord access;
  if (!ResolveHandle(rootKey, &root, &path, &access)) {
    return Answer(kErrorInvalidHandle);
  }
  auto parts = Split(subKey);
  // An empty sub-key would mean deleting the key behind the handle itself, which is refused.
  if (parts.empty()) {
    return Answer(kErrorAccessDenied);
  }
  const std::string last = parts.back();
  parts.pop_back();
  // The path now leads to the parent, because a key has to be erased from the map that holds it.
  for (const auto& p : parts) path.push_back(p);
  bool denied = false;
  RegKey* parent = Resolve(root, path, &denied);
  if (!parent || parent->subkeys.find(last) == parent->subkeys.end()) {
    return Answer(kErrorFileNotFound);
  }
  // denied covers the roots and keys down to the parent; the key to be deleted is not on that
  // path, so its own mark is tested separately.
  if (denied || parent->subkeys.find(last)->second.denyWrite) {
    return Answer(kErrorAccessDenied);
  }
  // Sub-keys are stored inside their parent, so the whole branch goes with it. Handles open
  // anywhere in the branch stop resolving.
  parent->subkeys.erase(last);
  return Answer(kErrorSuccess);
}

Long Registry::RegCloseKey(HKey key) {
  if (auto e = journal_.Record("RegCloseKey", KeyName(key))) return *e;
  // Closing a root succeeds and changes nothing; it can still be used afterwards.
  if (RootKey(key)) return kErrorSuccess;
  if (openKeys_.erase(key) == 0) {
    return Answer(kErrorInvalidHandle);
  }
  return kErrorSuccess;
}

Long Registry::RegEnumValueA(HKey key, DWord index, std::string* name) {
  if (auto e = journal_.Record("RegEnumValueA", KeyName(key) + ", " + Dec(index))) return *e;
  HKey root;
  std::vector<std::string> path;
  DWord access;
  if (!ResolveHandle(key, &root, &path, &access)) return Answer(kErrorInvalidHandle);
  const RegKey* k = Resolve(root, path);
  // This is how a caller's loop ends: with two values, indexes 0 and 1 succeed and 2 reports no
  // more items.
  if (!k || index >= k->values.size()) return Answer(kErrorNoMoreItems);
  auto it = k->values.begin();
  // The index counts in the map's order, not in the order the values were set. Deleting a value
  // moves the later ones down by one, so a loop that deletes while counting up would skip some.
  std::advance(it, index);
  if (name) *name = it->first;
  return Answer(kErrorSuccess);
}

// ------------------------------------------- arranging and reading

RegKey* Registry::FromPath(const std::string& keyPath, bool create) {
  auto parts = Split(keyPath);
  if (parts.empty()) return nullptr;
  // The first part must name a root, in short or long form and in any case. An unknown root
  // throws, an empty path gives null, and a missing key gives null unless create is set.
  const std::string r = parts.front();
  HKey root = SameText(r, "HKCR") || SameText(r, "HKEY_CLASSES_ROOT")    ? kHkeyClassesRoot
              : SameText(r, "HKCU") || SameText(r, "HKEY_CURRENT_USER")  ? kHkeyCurrentUser
              : SameText(r, "HKLM") || SameText(r, "HKEY_LOCAL_MACHINE") ? kHkeyLocalMachine
                                                                         : 0;
  RegKey* k = RootKey(root);
  if (!k) throw std::invalid_argument("unknown registry root in " + keyPath);
  for (size_t i = 1; i < parts.size() && k; ++i) {
    if (create) {
      // Indexing adds the key if it is missing, so with create set the whole path exists
      // afterwards.
      k = &k->subkeys[parts[i]];
    } else {
      auto it = k->subkeys.find(parts[i]);
      k = it == k->subkeys.end() ? nullptr : &it->second;
    }
  }
  return k;
}

const RegKey* Registry::FromPathConst(const std::string& keyPath) const {
  // Casting const away is sound here because with create false the walk uses find and adds
  // nothing.
  return const_cast<Registry*>(this)->FromPath(keyPath, false);
}

void Registry::SetValue(const std::string& keyPath, const std::string& name, DWord type,
                        const std::string& bytes) {
  // Makes missing keys on the way and writes even where DenyWrite is set, since that mark is
  // consulted by the API calls alone.
  FromPath(keyPath, true)->values[name] = RegValue{type, bytes};
}

void Registry::SetString(const std::string& keyPath, const std::string& name,
                         const std::string& text) {
  // Adds the closing NUL that Windows programs store with REG_SZ text, so a size query returns one
  // more than the length.
  SetValue(keyPath, name, kRegSz, text + std::string(1, '\0'));
}

void Registry::SetDword(const std::string& keyPath, const std::string& name, DWord value) {
  std::string bytes(4, '\0');
  // Lowest byte first, as Windows stores REG_DWORD: 0x12345678 becomes 78 56 34 12.
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  SetValue(keyPath, name, kRegDword, bytes);
}

void Registry::CreateKey(const std::string& keyPath) { FromPath(keyPath, true); }

void Registry::DeleteKeyTree(const std::string& keyPath) {
  auto parts = Split(keyPath);
  const std::string last = parts.back();
  parts.pop_back();
  std::string parent;
  for (const auto& p : parts) parent += p + "\\";
  // A path that is just a root leaves an empty parent path, for which FromPath gives null, so the
  // roots themselves cannot be removed. A missing parent is likewise passed over in silence.
  if (RegKey* k = FromPath(parent, false)) k->subkeys.erase(last);
}

// Creates the key if needed, then marks it. Handles already open for writing keep their right to
// set values.
void Registry::DenyWrite(const std::string& keyPath) { FromPath(keyPath, true)->denyWrite = true; }

bool Registry::IsVolatile(const std::string& keyPath) const {
  const RegKey* k = FromPathConst(keyPath);
  return k && k->isVolatile;
}

namespace {

void DropVolatile(RegKey& key) {
  for (auto it = key.subkeys.begin(); it != key.subkeys.end();) {
    if (it->second.isVolatile) {
      // erase gives the next position, since the old iterator is no longer valid. A volatile key
      // takes its whole branch along, so only lasting keys need to be searched further.
      it = key.subkeys.erase(it);
    } else {
      DropVolatile(it->second);
      ++it;
    }
  }
}

}  // namespace

void Registry::EndLogonSession() {
  // Like a logoff: volatile keys vanish and lasting ones stay. Handles to vanished keys remain in
  // the table but are then reported as invalid.
  for (auto& [root, key] : roots_) DropVolatile(key);
}

void Registry::AllowWrite(const std::string& keyPath) {
  // Lifts the mark from this one key. If a key above it is marked, writing here is still denied.
  FromPath(keyPath, true)->denyWrite = false;
}

bool Registry::KeyExists(const std::string& keyPath) const {
  return FromPathConst(keyPath) != nullptr;
}

std::optional<RegValue> Registry::Value(const std::string& keyPath, const std::string& name) const {
  // A missing key and a missing value both give nullopt; KeyExists tells them apart.
  const RegKey* k = FromPathConst(keyPath);
  if (!k) return std::nullopt;
  auto it = k->values.find(name);
  if (it == k->values.end()) return std::nullopt;
  return it->second;
}

std::optional<std::string> Registry::String(const std::string& keyPath,
                                            const std::string& name) const {
  auto v = Value(keyPath, name);
  if (!v) return std::nullopt;
  std::string text = v->data;
  auto nul = text.find('\0');
  // Cuts at the first NUL, so the text reads as a C string would, and data stored without a NUL is
  // returned whole. The value's type is not checked.
  if (nul != std::string::npos) text.resize(nul);
  return text;
}

std::vector<std::string> Registry::ValueNames(const std::string& keyPath) const {
  std::vector<std::string> out;
  // A missing key gives an empty list, the same as a key without values.
  if (const RegKey* k = FromPathConst(keyPath))
    for (const auto& [name, v] : k->values) out.push_back(name);
  return out;
}

std::vector<std::string> Registry::SubkeyNames(const std::string& keyPath) const {
  std::vector<std::string> out;
  // Lists direct children only, by name and in the map's order.
  if (const RegKey* k = FromPathConst(keyPath))
    for (const auto& [name, v] : k->subkeys) out.push_back(name);
  return out;
}

}  // namespace sim
