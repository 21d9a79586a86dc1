/*
 * The constructor publishes the object through a global pointer; the destructor clears that
 * pointer only while it still names this object.
 */
#include "platform/vcl/application.h"

namespace vcl {

TApplication* Application = nullptr;

TApplication::TApplication() : TComponent(nullptr) {
  SetName("Application");
  Application = this;
}

void TApplication::SetTitle(const std::string& title) { title_ = title; }

TApplication::~TApplication() {
  if (Application == this) Application = nullptr;
}

}  // namespace vcl
