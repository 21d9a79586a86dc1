/*
 * Turns lines of text into calls on live components and writes each outcome to stdout. Run splits
 * a line into words, finds the first in the command map and passes the rest to the stored
 * function, which reports failure by throwing. The set and get commands go through the component's
 * published property table, so one pair serves every property kind handled here. Commands have to
 * be added before Run starts, unless a running command adds them.
 */
#include "command_loop.h"

#include <cctype>
#include <cstdio>
#include <iostream>
#include <sstream>

namespace e2e {

namespace {

// Runs of whitespace count as one separator and there is no quoting, so an argument can't contain
// a space.
Args Split(const std::string& line) {
  Args words;
  std::istringstream in(line);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

std::string Lower(std::string s) {
  // Without the unsigned char step, a negative char would be undefined input to tolower.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// "Prop" on the target itself, "Name.Prop" on a component it owns.
const vcl::TPropInfo& Property(vcl::TComponent* target, const std::string& path) {
  vcl::TComponent* owner = target;
  std::string prop = path;
  // Only the first dot splits: "A.B.C" asks component A for a property called "B.C".
  size_t dot = path.find('.');
  if (dot != std::string::npos) {
    owner = target->FindComponent(path.substr(0, dot));
    if (!owner) throw std::runtime_error("no component " + path.substr(0, dot));
    prop = path.substr(dot + 1);
  }
  const vcl::TPropInfo* info = owner->FindProperty(prop);
  if (!info) throw std::runtime_error("no property " + path);
  return *info;
}

}  // namespace

long long ParseNumber(const std::string& text) {
  size_t used = 0;
  // Base 0 lets the prefix choose: "0x1A" gives 26, "26" gives 26, and a leading zero means octal,
  // so "010" gives 8.
  long long v = std::stoll(text, &used, 0);
  // stoll stops at the first bad character; "12ab" leaves used at 2 of 4 and is refused here.
  if (used != text.size()) throw std::runtime_error("not a number: " + text);
  return v;
}

bool ParseBool(const std::string& text) {
  std::string t = Lower(text);
  if (t == "true" || t == "1") return true;
  if (t == "false" || t == "0") return false;
  throw std::runtime_error("not a boolean: " + text);
}

std::string Hex(unsigned long long value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%llX", value);
  return buf;
}

CommandLoop::CommandLoop() {
  Add("help", "help", [this](const Args&, std::ostream& out) {
    // The map is read when help runs, so commands added later are listed too, in name order.
    for (const auto& c : commands_) out << c.second.usage << "\n";
  });
}

void CommandLoop::Add(const std::string& name, const std::string& usage, Command command) {
  // A name already present is replaced, so a second AddPropertyCommands call moves set and get to
  // the new target.
  commands_[name] = Entry{usage, std::move(command)};
}

void CommandLoop::AddPropertyCommands(vcl::TComponent* target) {
  // The lambda keeps the bare pointer, so target must outlive any use of these commands.
  Add("set", "set [Component.]Property value", [target](const Args& a, std::ostream&) {
    if (a.size() < 2) throw std::runtime_error("usage: set Property value");
    const vcl::TPropInfo& p = Property(target, a[0]);
    std::string value = a[1];
    // Rejoins the words Split separated, with single spaces: "a   b" is stored as "a b".
    for (size_t i = 2; i < a.size(); ++i) value += " " + a[i];
    switch (p.kind) {
      case vcl::TPropKind::Boolean:
        p.setOrdinal(ParseBool(value));
        break;
      case vcl::TPropKind::String:
        p.setString(value);
        break;
      case vcl::TPropKind::Enumeration: {
        for (size_t i = 0; i < p.identifiers.size(); ++i)
          if (vcl::SameText(p.identifiers[i], value))
            return p.setOrdinal(static_cast<long long>(i));
        throw std::runtime_error("not a value of " + p.name + ": " + value);
      }
      case vcl::TPropKind::Object:
        throw std::runtime_error(p.name + " is an object");
      default:
        p.setOrdinal(ParseNumber(value));
    }
  });
  Add("get", "get [Component.]Property", [target](const Args& a, std::ostream& out) {
    if (a.empty()) throw std::runtime_error("usage: get Property");
    const vcl::TPropInfo& p = Property(target, a[0]);
    // The value first: a getter that raises must leave no half line behind.
    std::ostringstream value;
    switch (p.kind) {
      case vcl::TPropKind::Boolean:
        value << (p.getOrdinal() ? "true" : "false");
        break;
      case vcl::TPropKind::String:
        value << p.getString();
        break;
      case vcl::TPropKind::Enumeration:
        // An ordinal outside the list makes at() throw, which becomes an error reply.
        value << p.identifiers.at(static_cast<size_t>(p.getOrdinal()));
        break;
      case vcl::TPropKind::Color:
        // Narrowing to 32 bits keeps a negative ordinal to eight digits: -1 prints as 0xFFFFFFFF.
        value << Hex(static_cast<std::uint32_t>(p.getOrdinal()));
        break;
      case vcl::TPropKind::Object:
        value << "(object)";
        break;
      default:
        value << p.getOrdinal();
    }
    out << p.name << "=" << value.str() << "\n";
  });
}

int CommandLoop::Run() {
  // endl flushes, here and after each reply; a reader waiting on a pipe would otherwise stall.
  std::cout << "ready" << std::endl;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    Args words = Split(line);
    if (words.empty()) continue;
    // Tested before the map, so a command registered as "quit" would never run.
    if (words[0] == "quit") {
      std::cout << "ok" << std::endl;
      return 0;
    }
    auto it = commands_.find(words[0]);
    std::ostringstream out;
    try {
      if (it == commands_.end()) throw std::runtime_error("unknown command " + words[0]);
      it->second.command(Args(words.begin() + 1, words.end()), out);
      std::cout << out.str() << "ok" << std::endl;
    } catch (const std::exception& e) {
      // Lines the command wrote before throwing still go out ahead of the error, and the loop
      // continues.
      std::cout << out.str() << "error " << e.what() << std::endl;
    }
  }
  return 0;
}

}  // namespace e2e
