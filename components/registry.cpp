/*
 * Holds at most one open registry key and reads, writes and deletes values in it, or directly in
 * the root key while none is open. Methods that take a key path first let ParentFor choose the key
 * it is relative to. Failures surface differently: opening and deleting return false, writing and
 * creating throw, and reading gives an empty result or throws on a non-string type.
 */
#include "components/registry.h"

#include "platform/text.h"
#include "platform/win_api.h"

namespace vcl {

using namespace win;

TRegistry::TRegistry(DWord access) : access_(access) {}

TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(HKey root) {
  CloseKey();
  root_ = root;
}

// A leading backslash means "from the root", even while another key is open: "\A\B" becomes "A\B"
// under root_. The returned path points into the caller's text and is valid only as long as that
// is.
HKey TRegistry::ParentFor(Text key, const char** relative) const {
  const bool fromRoot = key.c_str()[0] == '\\';
  *relative = key.c_str() + (fromRoot ? 1 : 0);
  return (fromRoot || current_ == 0) ? root_ : current_;
}

bool TRegistry::OpenKey(Text key, bool canCreate) {
  const char* path;
  const HKey parent = ParentFor(key, &path);
  HKey opened = 0;
  Long status;
  if (canCreate) {
    DWord disposition = 0;
    status = Api().registry.RegCreateKeyExA(parent, path, kRegOptionNonVolatile, access_, &opened,
                                            &disposition);
  } else {
    status = Api().registry.RegOpenKeyExA(parent, path, 0, access_, &opened);
  }
  if (status != kErrorSuccess) return false;
  // The old key is closed only now because it may be the parent of the one just opened, and
  // because a failed open must leave it current.
  CloseKey();
  current_ = opened;
  return true;
}

void TRegistry::CloseKey() {
  if (current_ != 0) {
    Api().registry.RegCloseKey(current_);
    current_ = 0;
  }
}

std::string TRegistry::ReadString(Text name) {
  const HKey key = current_ ? current_ : root_;
  DWord type = kRegNone;
  DWord size = 0;
  // The first query passes no buffer and fetches only the size. A missing value and one of zero
  // bytes both return "" here, before the type is checked.
  if (Api().registry.RegQueryValueExA(key, name, &type, nullptr, &size) != kErrorSuccess ||
      size == 0)
    return "";
  std::string data;
  if (Api().registry.RegQueryValueExA(key, name, &type, &data, &size) != kErrorSuccess) return "";
  if (type != kRegSz && type != kRegExpandSz)
    throw ERegistryException(Cat({"Invalid data type for '", name, "'"}));
  // Cuts at the first zero; without one, find returns npos and substr keeps everything.
  return data.substr(0, data.find('\0'));
}

// Unlike ReadString, this tells a missing value from an empty one, and it checks the type first,
// so even a zero-byte value of another type throws.
std::optional<std::string> TRegistry::ReadStringIfPresent(Text name) {
  const HKey key = current_ ? current_ : root_;
  DWord type = kRegNone;
  DWord size = 0;
  if (Api().registry.RegQueryValueExA(key, name, &type, nullptr, &size) != kErrorSuccess)
    return std::nullopt;
  if (type != kRegSz && type != kRegExpandSz)
    throw ERegistryException(Cat({"Invalid data type for '", name, "'"}));
  if (size == 0) return std::string();
  std::string data;
  if (Api().registry.RegQueryValueExA(key, name, &type, &data, &size) != kErrorSuccess)
    return std::nullopt;
  return data.substr(0, data.find('\0'));
}

bool TRegistry::ValueExists(Text name) {
  DWord type = kRegNone;
  DWord size = 0;
  return Api().registry.RegQueryValueExA(current_ ? current_ : root_, name, &type, nullptr,
                                         &size) == kErrorSuccess;
}

void TRegistry::WriteString(Text name, const std::string& text) {
  std::string data = text;
  // The terminating zero is part of the stored data, so "abc" is passed as four bytes.
  data.push_back('\0');
  if (Api().registry.RegSetValueExA(current_ ? current_ : root_, name, kRegSz, data) !=
      kErrorSuccess)
    throw ERegistryException(Cat({"Failed to set data for '", name, "'"}));
}

void TRegistry::CreateKey(Text key) {
  const char* path;
  const HKey parent = ParentFor(key, &path);
  HKey created = 0;
  DWord disposition = 0;
  if (Api().registry.RegCreateKeyExA(parent, path, kRegOptionNonVolatile, access_, &created,
                                     &disposition) != kErrorSuccess)
    throw ERegistryException(Cat({"Failed to create key ", key}));
  // Creating a key doesn't make it current, so its handle is released here.
  Api().registry.RegCloseKey(created);
}

bool TRegistry::DeleteValue(Text name) {
  return Api().registry.RegDeleteValueA(current_ ? current_ : root_, name) == kErrorSuccess;
}

bool TRegistry::DeleteKey(Text key) {
  const char* path;
  const HKey parent = ParentFor(key, &path);
  return Api().registry.RegDeleteKeyA(parent, path) == kErrorSuccess;
}

}  // namespace vcl
