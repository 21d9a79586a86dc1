// The real backend's appbar messages. Called from the crash undo too, so
// nothing here allocates: the record lives on the stack.
#include "platform/win32/native.h"

#include <shellapi.h>

#include "platform/win32/win32_api.h"

namespace win {

std::uint64_t Win32Api::SHAppBarMessage(DWord message, AppBarData* data) {
  APPBARDATA abd = {};
  abd.cbSize = sizeof abd;
  if (data) {
    abd.hWnd = H(data->hWnd);
    abd.uCallbackMessage = data->uCallbackMessage;
    abd.uEdge = data->uEdge;
    abd.rc = RECT{data->rc.left, data->rc.top, data->rc.right, data->rc.bottom};
    abd.lParam = static_cast<LPARAM>(data->lParam);
  }
  const UINT_PTR result = ::SHAppBarMessage(message, &abd);
  if (data) {
    data->hWnd = FromH(abd.hWnd);
    data->uCallbackMessage = abd.uCallbackMessage;
    data->uEdge = abd.uEdge;
    data->rc = Rect{abd.rc.left, abd.rc.top, abd.rc.right, abd.rc.bottom};
    data->lParam = static_cast<LParam>(abd.lParam);
  }
  return result;
}

}  // namespace win
