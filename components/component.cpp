#include "components/component.h"

#include <algorithm>
#include <cctype>

namespace vcl {

bool SameText(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

const TPropInfo* TPersistent::FindProperty(const std::string& name) const {
  for (const auto& p : props_)
    if (SameText(p.name, name)) return &p;
  return nullptr;
}

TPropInfo& TPersistent::AddProperty(const char* name, TPropKind kind) {
  props_.emplace_back();
  TPropInfo& p = props_.back();
  p.name = name;
  p.kind = kind;
  return p;
}

void TPersistent::PublishBool(const char* name, win::Function<bool()> get,
                              win::Function<void(bool)> set) {
  TPropInfo& p = AddProperty(name, TPropKind::Boolean);
  p.identifiers = {"False", "True"};
  p.getOrdinal = [get = std::move(get)] { return get() ? 1 : 0; };
  p.setOrdinal = [set = std::move(set)](std::int64_t v) { set(v != 0); };
}

void TPersistent::PublishInt(const char* name, win::Function<std::int64_t()> get,
                             win::Function<void(std::int64_t)> set) {
  TPropInfo& p = AddProperty(name, TPropKind::Integer);
  p.getOrdinal = std::move(get);
  p.setOrdinal = std::move(set);
}

void TPersistent::PublishColor(const char* name, win::Function<TColor()> get,
                               win::Function<void(TColor)> set) {
  TPropInfo& p = AddProperty(name, TPropKind::Color);
  p.getOrdinal = [get = std::move(get)] { return static_cast<std::int64_t>(get()); };
  p.setOrdinal = [set = std::move(set)](std::int64_t v) { set(static_cast<TColor>(v)); };
}

void TPersistent::PublishString(const char* name, win::Function<std::string()> get,
                                win::Function<void(const std::string&)> set) {
  TPropInfo& p = AddProperty(name, TPropKind::String);
  p.getString = std::move(get);
  p.setString = std::move(set);
}

void TPersistent::PublishEnum(const char* name, std::initializer_list<const char*> identifiers,
                              win::Function<std::int64_t()> get,
                              win::Function<void(std::int64_t)> set) {
  TPropInfo& p = AddProperty(name, TPropKind::Enumeration);
  p.identifiers.assign(identifiers.begin(), identifiers.end());
  p.getOrdinal = std::move(get);
  p.setOrdinal = std::move(set);
}

void TPersistent::PublishSet(const char* name, std::initializer_list<const char*> members,
                             win::Function<std::uint32_t()> get,
                             win::Function<void(std::uint32_t)> set) {
  TPropInfo& p = AddProperty(name, TPropKind::Set);
  p.identifiers.assign(members.begin(), members.end());
  p.getOrdinal = [get = std::move(get)] { return static_cast<std::int64_t>(get()); };
  p.setOrdinal = [set = std::move(set)](std::int64_t v) { set(static_cast<std::uint32_t>(v)); };
}

void TPersistent::PublishObject(const char* name, win::Function<TPersistent*()> get) {
  AddProperty(name, TPropKind::Object).getObject = std::move(get);
}

void TPersistent::PublishBoolField(const char* name, bool* field) {
  TPropInfo& p = AddProperty(name, TPropKind::Boolean);
  p.identifiers = {"False", "True"};
  p.getOrdinal = [field]() -> std::int64_t { return *field ? 1 : 0; };
  p.setOrdinal = [field](std::int64_t v) { *field = v != 0; };
}

void TPersistent::PublishIntField(const char* name, int* field) {
  TPropInfo& p = AddProperty(name, TPropKind::Integer);
  p.getOrdinal = [field]() -> std::int64_t { return *field; };
  p.setOrdinal = [field](std::int64_t v) { *field = static_cast<int>(v); };
}

void TPersistent::PublishColorField(const char* name, TColor* field) {
  TPropInfo& p = AddProperty(name, TPropKind::Color);
  p.getOrdinal = [field] { return static_cast<std::int64_t>(*field); };
  p.setOrdinal = [field](std::int64_t v) { *field = static_cast<TColor>(v); };
}

void TPersistent::PublishStringField(const char* name, std::string* field) {
  TPropInfo& p = AddProperty(name, TPropKind::String);
  p.getString = [field] { return *field; };
  p.setString = [field](const std::string& v) { *field = v; };
}

TComponent::TComponent(TComponent* owner) : owner_(owner) {
  if (owner_) owner_->components_.push_back(this);
}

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
