// The registry of the simulated Windows: a key tree under HKCR, HKCU and
// HKLM, the keys the program holds open, and helpers that arrange and read
// the tree for a test.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry_api.h"
#include "platform/sim/sim_journal.h"

namespace sim {

struct RegValue {
  DWord type = kRegNone;
  std::string data;  // raw bytes; strings carry their terminating NUL
};

struct RegKey {
  std::map<std::string, RegKey, CaseLess> subkeys;
  std::map<std::string, RegValue, CaseLess> values;
  bool denyWrite = false;  // applies to the key and everything below it
  // Made with kRegOptionVolatile: gone with the logon session.
  bool isVolatile = false;
};

class Registry : public RegistryApi {
 public:
  Registry(Journal& journal, HandleCounter& handles);

  // ---- arranging and reading the tree ----
  // Key paths are written "HKCU\Software\...", roots HKCR, HKCU, HKLM.
  void SetValue(const std::string& keyPath, const std::string& name, DWord type,
                const std::string& bytes);
  void SetString(const std::string& keyPath, const std::string& name, const std::string& text);
  void SetDword(const std::string& keyPath, const std::string& name, DWord value);
  void CreateKey(const std::string& keyPath);
  void DeleteKeyTree(const std::string& keyPath);
  void DenyWrite(const std::string& keyPath);
  // Undoes DenyWrite of this key (an administrator's rights, say).
  void AllowWrite(const std::string& keyPath);
  bool KeyExists(const std::string& keyPath) const;
  std::optional<RegValue> Value(const std::string& keyPath, const std::string& name) const;
  // The text of a string value without its NUL; nullopt when missing.
  std::optional<std::string> String(const std::string& keyPath, const std::string& name) const;
  std::vector<std::string> ValueNames(const std::string& keyPath) const;
  std::vector<std::string> SubkeyNames(const std::string& keyPath) const;
  int OpenKeyCount() const { return static_cast<int>(openKeys_.size()); }
  // Whether the key was made volatile (false for a missing key).
  bool IsVolatile(const std::string& keyPath) const;
  // The user logs off and on again: every volatile key is gone, the stored
  // ones stay. Keys still held open keep their handles, which then name nothing.
  void EndLogonSession();

  // ---- the calls ----
  Long RegOpenKeyExA(HKey root, Text subKey, DWord options, DWord access,
                     HKey* result) override;
  Long RegCreateKeyExA(HKey root, Text subKey, DWord options, DWord access,
                       HKey* result, DWord* disposition) override;
  Long RegQueryValueExA(HKey key, Text name, DWord* type, std::string* data,
                        DWord* size) override;
  Long RegSetValueExA(HKey key, Text name, DWord type,
                      const std::string& data) override;
  Long RegDeleteValueA(HKey key, Text name) override;
  Long RegDeleteKeyA(HKey root, Text subKey) override;
  Long RegCloseKey(HKey key) override;
  Long RegEnumValueA(HKey key, DWord index, std::string* name) override;

 private:
  // Journals a call's status as its result and returns it.
  Long Answer(Long status) {
    journal_.SetResult(Dec(status));
    return status;
  }
  struct OpenKey {
    HKey root;
    std::vector<std::string> path;
    DWord access;
  };

  RegKey* RootKey(HKey root);
  RegKey* Resolve(HKey root, const std::vector<std::string>& path, bool* denied = nullptr);
  bool ResolveHandle(HKey key, HKey* root, std::vector<std::string>* path, DWord* access);
  static std::vector<std::string> Split(const std::string& path);
  RegKey* FromPath(const std::string& keyPath, bool create);
  const RegKey* FromPathConst(const std::string& keyPath) const;

  Journal& journal_;
  HandleCounter& handles_;
  std::map<HKey, RegKey> roots_;
  std::map<HKey, OpenKey> openKeys_;
};

}  // namespace sim
