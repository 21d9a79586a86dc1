/*
 * Keeps the list of call lines and the failure rules, and holds the text helpers that the
 * simulated subsystems use to write their arguments and compare names. A call is first recorded,
 * which adds its line and tests it against the rules in the order they were added; its result is
 * filled in later on that same line. Line numbers go on counting across a clear, so a number taken
 * earlier cannot come to mean a newer line.
 */
#include "platform/sim/sim_journal.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <stdexcept>

namespace sim {

namespace {

// The cast to unsigned char is needed because toupper is undefined for negative values, which a
// plain char above 0x7F can have.
char Up(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

}  // namespace

std::optional<Long> Journal::Record(const std::string& name, const std::string& args) {
  lines_.push_back(Call{name, args, ""});
  // Rules search the whole text, name and brackets included, so "(0x5400," can pin a rule to the
  // first argument.
  const std::string text = lines_.back().Text();
  for (auto& rule : rules_) {
    if (rule.times == 0 || rule.fn != name || text.find(rule.contains) == std::string::npos)
      continue;
    // A count of 2 goes to 1, then 0, and the rule is then skipped. A negative count is left alone
    // and so never runs out. The first rule that matches answers, and later ones keep their count.
    if (rule.times > 0) --rule.times;
    lines_.back().result = "failed " + Dec(rule.error);
    return rule.error;
  }
  return std::nullopt;
}

void Journal::SetResult(const std::string& result) {
  if (!lines_.empty()) lines_.back().result = result;
}

void Journal::SetResult(std::size_t line, const std::string& result) {
  if (line >= cleared_ && line - cleared_ < lines_.size()) lines_[line - cleared_].result = result;
}

void Journal::Clear() {
  // Must run before the lines go, as their number is what moves the count on.
  cleared_ += lines_.size();
  lines_.clear();
}

void Journal::Fail(const std::string& fn, const std::string& contains, Long error, int times) {
  // A rule for a call that returns nothing could never show: the test that
  // sets it would pass for the wrong reason.
  static const std::set<std::string> kReturnsNothing = {
      "DispatchMessageA", "PostQuitMessage", "ExitProcess",     "ILFree",
      "SHChangeNotify",   "EndPaint",        "SetCrashHandler", "Sleep"};
  if (kReturnsNothing.count(fn))
    throw std::invalid_argument(fn + " returns nothing, so it cannot be made to fail");
  rules_.push_back(Rule{fn, contains, error, times});
}

std::vector<std::string> Journal::Texts() const {
  std::vector<std::string> out;
  for (const auto& c : lines_) out.push_back(c.Text());
  return out;
}

std::vector<std::string> Journal::Calls(const std::string& fn) const {
  std::vector<std::string> out;
  for (const auto& c : lines_)
    if (c.name == fn) out.push_back(c.Text());
  return out;
}

// ---------------------------------------------------------------- formatting

std::string Hex(std::uint64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%llX", static_cast<unsigned long long>(v));
  return buf;
}

std::string Dec(std::int64_t v) { return std::to_string(v); }

std::string Bool(bool b) { return b ? "TRUE" : "FALSE"; }

std::string Quote(const OptStr& s) { return s ? "\"" + *s + "\"" : "NULL"; }

std::string RectText(const Rect& r) {
  return "{" + Dec(r.left) + "," + Dec(r.top) + "," + Dec(r.right) + "," + Dec(r.bottom) + "}";
}

std::string LogFontText(const LogFont& f) {
  return "{height " + Dec(f.lfHeight) + ", width " + Dec(f.lfWidth) + ", escapement " +
         Dec(f.lfEscapement) + ", orientation " + Dec(f.lfOrientation) + ", weight " +
         Dec(f.lfWeight) + ", italic " + Dec(f.lfItalic) + ", underline " + Dec(f.lfUnderline) +
         ", strikeout " + Dec(f.lfStrikeOut) + ", charset " + Dec(f.lfCharSet) + ", outprecision " +
         Dec(f.lfOutPrecision) + ", clipprecision " + Dec(f.lfClipPrecision) + ", quality " +
         Dec(f.lfQuality) + ", pitchandfamily " + Dec(f.lfPitchAndFamily) + ", face \"" +
         f.lfFaceName + "\"}";
}

// ---------------------------------------------------------------- names

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Up(x) == Up(y); });
}

// Orders by upper-cased characters, so names that differ only in case count as one key in a map
// using this.
bool CaseLess::operator()(const std::string& a, const std::string& b) const {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return Up(x) < Up(y); });
}

}  // namespace sim
