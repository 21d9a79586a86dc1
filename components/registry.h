// The registry layer: a thin, throwing wrapper over the registry calls.
//
// Failures that matter to the user are raised as ERegistryException with the
// message the program shows; everything else (a key that will not open, a
// value that cannot be deleted) is reported through the return value.
#pragma once

#include <optional>
#include <string>

#include "components/exception.h"
#include "platform/win_types.h"

namespace vcl {

class ERegistryException : public Exception {
 public:
  using Exception::Exception;
};

class TRegistry {
 public:
  explicit TRegistry(win::DWord access = win::kKeyAllAccess);
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  void SetRootKey(win::HKey root);
  win::HKey RootKey() const { return root_; }
  void SetAccess(win::DWord access) { access_ = access; }
  win::HKey CurrentKey() const { return current_; }

  // A path with a leading backslash starts at the root key; any other path
  // starts at the open key, if one is open. Opening closes the key open before.
  bool OpenKey(const std::string& key, bool canCreate);
  void CloseKey();

  // Text of a value: "" when it is missing or empty; raises
  // "Invalid data type for '<name>'" when it holds something other than text.
  std::string ReadString(const std::string& name);
  // The same, but tells a missing value (nullopt) from an empty one, and
  // checks the type of every present value, empty ones too.
  std::optional<std::string> ReadStringIfPresent(const std::string& name);
  bool ValueExists(const std::string& name);

  // Stores REG_SZ text with its terminating NUL; raises
  // "Failed to set data for '<name>'".
  void WriteString(const std::string& name, const std::string& text);
  // Creates a key below the open key (or the root); raises
  // "Failed to create key <key>".
  void CreateKey(const std::string& key);
  bool DeleteValue(const std::string& name);
  // Deletes the key and everything below it.
  bool DeleteKey(const std::string& key);

 private:
  win::HKey ParentFor(const std::string& key, std::string* relative) const;

  win::HKey root_ = win::kHkeyCurrentUser;
  win::HKey current_ = 0;
  win::DWord access_;
};

}  // namespace vcl
