// Whatever another process sends to the running instance with WM_COPYDATA:
// the request parser takes only its own format and must never crash, read
// past the bytes it was given or accept a request it would not have sent.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/HotkeyBinding.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  // The first byte picks the tag (the seeds begin with "Q" for a request): mostly the request's, so
  // the fuzzer gets past the first check; sometimes the reply's or a stray one.
  std::uint64_t tag = cmdline::kRequestTag;
  if (size > 0) {
    if (data[0] == 'R') tag = cmdline::kReplyTag;
    if (data[0] == 'X') tag = 0x4E4D4231ull << 32 | cmdline::kRequestTag;
    ++data;
    --size;
  }
  // A copy of exactly `size` bytes, so AddressSanitizer sees any read past them.
  std::uint8_t* bytes = static_cast<std::uint8_t*>(std::malloc(size ? size : 1));
  for (size_t i = 0; i < size; ++i) bytes[i] = data[i];

  if (auto commands = cmdline::DecodeRequest(tag, bytes, size)) {
    // Only the canonical text of commands that parse is accepted.
    const std::string text(reinterpret_cast<const char*>(bytes), size);
    if (cmdline::EncodeRequest(*commands) != text) std::abort();
    if (size > cmdline::kMaxRequestBytes || tag != cmdline::kRequestTag) std::abort();
    if (cmdline::Contains(*commands, cmdline::Kind::Help)) std::abort();
    // A binding that travels is one binding, spelt the one way, and no keys
    // come twice for two actions.
    // An idle rule that travels is off, or names each part once with a time
    // in bounds.
    for (const cmdline::Command& c : *commands) {
      if (c.kind != cmdline::Kind::IdleHide) continue;
      if (c.seconds == 0 ? !c.elements.empty() : c.elements.empty()) std::abort();
      if (c.seconds &&
          (c.seconds < cmdline::kIdleSecondsLeast || c.seconds > cmdline::kIdleSecondsMost))
        std::abort();
      for (size_t i = 0; i < c.elements.size(); ++i)
        for (size_t j = 0; j < i; ++j)
          if (c.elements[i] == c.elements[j]) std::abort();
    }
    std::vector<hotkey::Binding> bindings;
    for (const cmdline::Command& c : *commands) {
      if (c.kind != cmdline::Kind::Hotkey) continue;
      const auto binding = hotkey::ParseBinding(c.binding);
      if (!binding.value || hotkey::FormatBinding(*binding.value) != c.binding) std::abort();
      for (const hotkey::Binding& earlier : bindings)
        if (binding.value->keys && earlier.keys == binding.value->keys &&
            earlier.action != binding.value->action)
          std::abort();
      bindings.push_back(*binding.value);
    }
  }
  if (auto reply = cmdline::DecodeReply(tag, bytes, size)) {
    if (reply->size() != size || size > cmdline::kMaxReplyBytes) std::abort();
  }
  std::free(bytes);
  return 0;
}
