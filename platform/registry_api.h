// The registry. The status codes are Win32's (0 is success).
// Part of the platform interface; see platform/win_api.h for the conventions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/win_types.h"

namespace win {

class RegistryApi {
 public:
  virtual ~RegistryApi() = default;

  virtual Long RegOpenKeyExA(HKey root, Text subKey, DWord options, DWord access,
                             HKey* result) = 0;
  // options: kRegOptionNonVolatile, or kRegOptionVolatile for keys that live
  // only as long as the logon session. Every key the call creates gets them;
  // an existing key keeps its own, and a volatile key takes no stored child.
  virtual Long RegCreateKeyExA(HKey root, Text subKey, DWord options, DWord access,
                               HKey* result, DWord* disposition) = 0;
  // With data == nullptr only type and size are asked for. String data comes
  // back as UTF-8 with its terminating NUL; size counts those bytes.
  virtual Long RegQueryValueExA(HKey key, Text name, DWord* type, std::string* data,
                                DWord* size) = 0;
  // data holds the bytes to store; for REG_SZ that is UTF-8 text plus its NUL.
  virtual Long RegSetValueExA(HKey key, Text name, DWord type,
                              const std::string& data) = 0;
  virtual Long RegDeleteValueA(HKey key, Text name) = 0;
  // Deletes the key with every subkey below it.
  virtual Long RegDeleteKeyA(HKey root, Text subKey) = 0;
  virtual Long RegCloseKey(HKey key) = 0;
  // The name of the key's value at `index` (from 0), in no order the caller
  // may rely on; kErrorNoMoreItems past the last.
  virtual Long RegEnumValueA(HKey key, DWord index, std::string* name) = 0;
};

}  // namespace win
