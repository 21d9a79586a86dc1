// Arbitrary stored values under the settings store's key, then a load, a
// save and the window's destruction. Nothing may crash, trip a sanitizer or
// leave a registry key open, whatever the names, types, texts and lengths.
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sim/sim_windows.h"
#include "components/application.h"
#include "components/registry.h"
#include "tests/support/leaks.h"
#include "tests/unit/storage_form.h"

namespace {

const char* const kNames[] = {"FormVersion",
                              "Flags",
                              "ShowCmd",
                              "PixelsPerInch",
                              "MinMaxPos(1024x768)",
                              "MinMaxPos",
                              "NormPos(1024x768)",
                              "NormPos",
                              "ActiveControl",
                              "Visible",
                              "OstrelinAutostart1_autostart",
                              "ShowArrows1_Checked",
                              "Enable_Checked",
                              "Force1_Checked",
                              "Poweroff1_Checked",
                              "ApplicationSwitchbarvisible1_Checked",
                              "Quicklaunchvisible1_Checked",
                              "Startbuttonvisible1_Checked",
                              "TrayClockVisible1_Checked",
                              "Showdesktop1_Checked",
                              "lblIcon_Color",
                              "lblIcon_FontCharset",
                              "lblIcon_FontColor",
                              "lblIcon_FontHeight",
                              "lblIcon_FontName",
                              "lblIcon_FontPitch",
                              "lblIcon_FontSize",
                              "lblIcon_FontStyle",
                              "lblIcon_Transparent",
                              "ApplytoActivedesktop1_Checked",
                              "Transparent1_Checked",
                              "NormPos(800x600)",
                              "Edit1"};
constexpr unsigned kNameCount = sizeof kNames / sizeof kNames[0];

class Input {
 public:
  Input(const std::uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool Empty() const { return p_ == end_; }
  std::uint8_t Byte() { return p_ == end_ ? 0 : *p_++; }
  std::string Bytes(size_t n) {
    n = std::min(n, static_cast<size_t>(end_ - p_));
    std::string s(reinterpret_cast<const char*>(p_), n);
    p_ += n;
    return s;
  }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  // One simulated Windows and one application for the whole run: building
  // them is most of the cost of an input. Each input starts from an empty key.
  static sim::SimWindows sim;
  static win::ApiScope scope(sim.platform);
  static vcl::TApplication* app = [] {
    auto* a = new vcl::TApplication;
    a->Initialize();
    a->SetTitle("Nimbrel! 2000");
    return a;
  }();
  // What the application itself holds for the whole run; an input gives back
  // everything it takes beyond that.
  static const std::vector<std::string> held = support::Leaks(sim);
  sim.registry.DeleteKeyTree("HKCU\\Software\\Quillaro");
  sim.journal.Clear();
  sim.windows.TakePosted();
  const std::string section = "HKCU\\Software\\Quillaro\\Nimbrel! 2000";

  // Records: a name (one of the store's, or raw bytes), a type (mostly
  // text, sometimes anything), a length and the bytes. Texts are stored
  // with or without their NUL, as they come.
  Input in(data, size);
  while (!in.Empty()) {
    const std::uint8_t pick = in.Byte();
    std::string name = pick < 4 * kNameCount ? kNames[pick % kNameCount] : in.Bytes(in.Byte() % 40);
    const std::uint8_t t = in.Byte();
    win::DWord type = t < 160 ? win::kRegSz : t < 176 ? win::kRegExpandSz : t % 12;
    size_t length = in.Byte();
    if (length == 255) length = 255 + in.Byte() * 16;  // now and then a long one
    sim.registry.SetValue(section, name, type, in.Bytes(length));
  }

  {
    auto* form = new storage_test::StorageForm(app);
    try {
      form->FormStorage1->RestoreSettings();
    } catch (const vcl::ERegistryException&) {
    }
    try {
      form->FormStorage1->SaveSettings();
    } catch (const vcl::ERegistryException&) {
    }
    try {
      form->FormStorage1->RestoreSettings();  // reads back what the save wrote
    } catch (const vcl::ERegistryException&) {
    }
    delete form;  // a save at destruction, since the last load
  }
  const auto leaks = support::Leaks(sim);
  if (leaks != held) {
    for (const auto& leak : leaks) std::fprintf(stderr, "%s\n", leak.c_str());
    std::abort();
  }
  return 0;
}
