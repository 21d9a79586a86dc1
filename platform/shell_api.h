// The shell: starting programs, special folders, change notices.
// Part of the platform interface; see platform/win_api.h for the conventions.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/win_types.h"

namespace win {

class ShellApi {
 public:
  virtual ~ShellApi() = default;

  virtual std::int64_t ShellExecuteA(Hwnd hwnd, const OptStr& verb, const std::string& file,
                                     const OptStr& parameters, const OptStr& directory,
                                     int showCmd) = 0;
  virtual bool ShellExecuteExA(ShellExecuteInfo* info) = 0;
  virtual Long SHGetSpecialFolderLocation(Hwnd owner, int folder, Pidl* pidl) = 0;
  virtual void ILFree(Pidl pidl) = 0;
  virtual void SHChangeNotify(Long eventId, DWord flags) = 0;

  // --- the taskbar's appbar state ---
  // An ABM_ message to the shell; its answer (ABM_GETSTATE: the ABS_ bits),
  // 0 where no shell takes it.
  virtual std::uint64_t SHAppBarMessage(DWord message, AppBarData* data) = 0;
};

}  // namespace win
