/*
 * Keeps each object's published properties as a list of named records holding getter and setter
 * callables, and maintains the tree of owners and owned components. The typed Publish methods end
 * in AddProperty, which appends a record for the caller to fill. Lookups by name scan front to
 * back, so the first of two equal names wins. A component enters its owner's list on construction
 * and leaves it on destruction.
 */
#include "components/component.h"

#include <algorithm>
#include <cctype>

namespace vcl {

// The size test comes first because std::equal reads as many characters of b as a has. The casts
// keep bytes above 127 from reaching toupper as negative values, which is undefined.
bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// The result points into props_, so publishing another property may move the records and leave it
// dangling.
const TPropInfo* TPersistent::FindProperty(const std::string& name) const {
  for (const auto& p : props_)
    if (SameText(p.name, name)) return &p;
  return nullptr;
}

// The reference holds only until the next call, which may reallocate props_; callers fill the
// record at once.
TPropInfo& TPersistent::AddProperty(const char* name, TPropKind kind) {
  props_.emplace_back();
  TPropInfo& p = props_.back();
  p.name = name;
  p.kind = kind;
  return p;
}

// An identifier's position in `names` is its ordinal: for a Boolean, "False" is 0 and "True" is 1.
// Integer and Color pass an empty list.
void TPersistent::PublishOrdinal(const char* name, TPropKind kind,
                                 std::initializer_list<const char*> names, OrdinalGet get,
                                 OrdinalSet set) {
  TPropInfo& p = AddProperty(name, kind);
  p.identifiers.assign(names.begin(), names.end());
  p.getOrdinal = std::move(get);
  p.setOrdinal = std::move(set);
}

void TPersistent::PublishBool(const char* name, OrdinalGet get, OrdinalSet set) {
  PublishOrdinal(name, TPropKind::Boolean, {"False", "True"}, std::move(get), std::move(set));
}

void TPersistent::PublishInt(const char* name, OrdinalGet get, OrdinalSet set) {
  PublishOrdinal(name, TPropKind::Integer, {}, std::move(get), std::move(set));
}

void TPersistent::PublishColor(const char* name, OrdinalGet get, OrdinalSet set) {
  PublishOrdinal(name, TPropKind::Color, {}, std::move(get), std::move(set));
}

void TPersistent::PublishString(const char* name, win::Function<std::string()> get,
                                win::Function<void(const std::string&)> set) {
  TPropInfo& p = AddProperty(name, TPropKind::String);
  p.getString = std::move(get);
  p.setString = std::move(set);
}

void TPersistent::PublishEnum(const char* name, std::initializer_list<const char*> identifiers,
                              OrdinalGet get, OrdinalSet set) {
  PublishOrdinal(name, TPropKind::Enumeration, identifiers, std::move(get), std::move(set));
}

void TPersistent::PublishSet(const char* name, std::initializer_list<const char*> members,
                             OrdinalGet get, OrdinalSet set) {
  PublishOrdinal(name, TPropKind::Set, members, std::move(get), std::move(set));
}

void TPersistent::PublishObject(const char* name, win::Function<TPersistent*()> get) {
  AddProperty(name, TPropKind::Object).getObject = std::move(get);
}

// The callables keep the bare pointer, so the field must live as long as the property is used.
void TPersistent::PublishBoolField(const char* name, bool* field) {
  PublishBool(
      name, [field] { return *field; }, [field](bool v) { *field = v; });
}

void TPersistent::PublishIntField(const char* name, int* field) {
  PublishOrdinal(
      name, TPropKind::Integer, {}, [field] { return *field; },
      [field](std::int64_t v) { *field = static_cast<int>(v); });
}

void TPersistent::PublishColorField(const char* name, TColor* field) {
  PublishIntField(name, field);  // a colour is an int, kept as a colour
  // PublishIntField has just appended the record, so back() is this property.
  props_.back().kind = TPropKind::Color;
}

void TPersistent::PublishStringField(const char* name, std::string* field) {
  TPropInfo& p = AddProperty(name, TPropKind::String);
  p.getString = [field] { return *field; };
  p.setString = [field](const std::string& v) { *field = v; };
}

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_) owner_->components_.push_back(this);
}

// Deleting a child runs this same destructor for it, which takes it off components_; that is what
// ends the loop. Taking back() gives the last-created-first order.
TComponent::~TComponent() {
  while (!components_.empty()) delete components_.back();  // each removes itself
  if (owner_) {
    auto& list = owner_->components_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
}

TComponent* TComponent::FindComponent(const std::string& name) const {
  for (TComponent* c : components_)
    if (SameText(c->Name(), name)) return c;
  return nullptr;
}

}  // namespace vcl
