// What the backend keeps per window or hook. There are a handful of each, so
// a vector searched in order serves, and the exe carries no search tree for
// them (std::map's code is some KB).
#pragma once

#include <utility>
#include <vector>

namespace win {

template <typename Key, typename Value>
class HandleTable {
 public:
  // The entry's value; nullptr when there is none. Valid until the next Add.
  Value* Find(Key key) {
    for (auto& entry : entries_)
      if (entry.first == key) return &entry.second;
    return nullptr;
  }
  // Adds or replaces the entry of `key`.
  Value& Set(Key key, Value value) {
    if (Value* found = Find(key)) return *found = std::move(value);
    entries_.emplace_back(key, std::move(value));
    return entries_.back().second;
  }
  // Whether there was an entry to erase.
  bool Erase(Key key) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
      if (it->first == key) {
        entries_.erase(it);
        return true;
      }
    return false;
  }
  bool Empty() const { return entries_.empty(); }
  // In the order they were added.
  const std::vector<std::pair<Key, Value>>& Entries() const { return entries_; }

 private:
  std::vector<std::pair<Key, Value>> entries_;
};

}  // namespace win
