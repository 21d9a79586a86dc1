// The journal of the simulated Windows: every call, in the order it was made,
// with its arguments and its result as text, and the rules that make calls
// fail. Every subsystem of the simulated Windows writes into the one journal
// it is given, so a test reads one story in call order and a failure rule
// works the same for every call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace sim {

using namespace win;

// One journal line: the call's name, its arguments as text, and its result.
struct Call {
  std::string name;
  std::string args;
  std::string result;
  std::string Text() const { return name + "(" + args + ")"; }
};

class Journal {
 public:
  // Every simulated call starts here: journals the call and returns the
  // injected failure for it, if any; the call then returns its failure value
  // at once and has no effect.
  std::optional<Long> Record(const std::string& name, const std::string& args);
  // Sets the result of the latest line, or of line `line` (from LastLine)
  // when the call made other calls (a window procedure's) after its own. A
  // line cleared away meanwhile (a test clears the journal from inside a
  // call) takes no result.
  void SetResult(const std::string& result);
  void SetResult(std::size_t line, const std::string& result);
  std::size_t LastLine() const { return cleared_ + lines_.size() - 1; }

  // Makes calls fail: every later call named `fn` whose journal text contains
  // `contains` fails, `times` times (-1: always). A call returning a status
  // returns `error`; any other returns Windows' failure value (FALSE, NULL, 0,
  // CLR_INVALID, WAIT_FAILED) and has no effect. The journal line says
  // "failed <error>". A call that returns nothing throws std::invalid_argument.
  void Fail(const std::string& fn, const std::string& contains, Long error = kErrorAccessDenied,
            int times = -1);

  const std::vector<Call>& Lines() const { return lines_; }
  std::vector<std::string> Texts() const;
  std::vector<std::string> Calls(const std::string& fn) const;
  void Clear();

 private:
  struct Rule {
    std::string fn, contains;
    Long error;
    int times;
  };
  std::vector<Call> lines_;
  std::size_t cleared_ = 0;  // lines written before the latest Clear
  std::vector<Rule> rules_;
};

// How journal lines write values.
std::string Hex(std::uint64_t v);
std::string Dec(std::int64_t v);
std::string Bool(bool b);
std::string Quote(const OptStr& s);
std::string RectText(const Rect& r);
std::string LogFontText(const LogFont& f);

// Names (classes, keys, registered messages) compare as Windows compares
// them: without regard to case.
bool SameText(const std::string& a, const std::string& b);
struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const;
};

// The numbers handles are made from. Subsystems that share one hand out
// handles from one sequence, as the one simulated system did before it had
// parts, so a journal reads the same whichever part made the handle.
class HandleCounter {
 public:
  std::uint64_t Next() { return next_++; }

 private:
  std::uint64_t next_ = 0x100;
};

}  // namespace sim
