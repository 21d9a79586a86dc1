#include "platform/vcl/application.h"

namespace vcl {

TApplication* Application = nullptr;

TApplication::TApplication() : TComponent(nullptr) {
  SetName("Application");
  Application = this;
}

TApplication::~TApplication() {
  if (Application == this) Application = nullptr;
}

}  // namespace vcl
