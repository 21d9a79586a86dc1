// The application object: one per process, reachable as vcl::Application.
#pragma once

#include <string>

#include "platform/vcl/component.h"

namespace vcl {

class TApplication : public TComponent {
 public:
  TApplication();
  ~TApplication() override;

  const std::string& Title() const { return title_; }
  void SetTitle(const std::string& title) { title_ = title; }

 private:
  std::string title_;
};

// The running application; set while a TApplication exists.
extern TApplication* Application;

}  // namespace vcl
