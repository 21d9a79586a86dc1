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

void TPersistent::PublishBool(const std::string& name, std::function<bool()> get,
                              std::function<void(bool)> set) {
  TPropInfo p;
  p.name = name;
  p.kind = TPropKind::Boolean;
  p.identifiers = {"False", "True"};
  p.getOrdinal = [get] { return get() ? 1 : 0; };
  p.setOrdinal = [set](std::int64_t v) { set(v != 0); };
  props_.push_back(std::move(p));
}

void TPersistent::PublishInt(const std::string& name, std::function<std::int64_t()> get,
                             std::function<void(std::int64_t)> set) {
  TPropInfo p;
  p.name = name;
  p.kind = TPropKind::Integer;
  p.getOrdinal = std::move(get);
  p.setOrdinal = std::move(set);
  props_.push_back(std::move(p));
}

void TPersistent::PublishColor(const std::string& name, std::function<TColor()> get,
                               std::function<void(TColor)> set) {
  TPropInfo p;
  p.name = name;
  p.kind = TPropKind::Color;
  p.getOrdinal = [get] { return static_cast<std::int64_t>(get()); };
  p.setOrdinal = [set](std::int64_t v) { set(static_cast<TColor>(v)); };
  props_.push_back(std::move(p));
}

void TPersistent::PublishString(const std::string& name, std::function<std::string()> get,
                                std::function<void(const std::string&)> set) {
  TPropInfo p;
  p.name = name;
  p.kind = TPropKind::String;
  p.getString = std::move(get);
  p.setString = std::move(set);
  props_.push_back(std::move(p));
}

void TPersistent::PublishEnum(const std::string& name, std::vector<std::string> identifiers,
                              std::function<std::int64_t()> get,
                              std::function<void(std::int64_t)> set) {
  TPropInfo p;
  p.name = name;
  p.kind = TPropKind::Enumeration;
  p.identifiers = std::move(identifiers);
  p.getOrdinal = std::move(get);
  p.setOrdinal = std::move(set);
  props_.push_back(std::move(p));
}

void TPersistent::PublishSet(const std::string& name, std::vector<std::string> members,
                             std::function<std::uint32_t()> get,
                             std::function<void(std::uint32_t)> set) {
  TPropInfo p;
  p.name = name;
  p.kind = TPropKind::Set;
  p.identifiers = std::move(members);
  p.getOrdinal = [get] { return static_cast<std::int64_t>(get()); };
  p.setOrdinal = [set](std::int64_t v) { set(static_cast<std::uint32_t>(v)); };
  props_.push_back(std::move(p));
}

void TPersistent::PublishObject(const std::string& name, std::function<TPersistent*()> get) {
  TPropInfo p;
  p.name = name;
  p.kind = TPropKind::Object;
  p.getObject = std::move(get);
  props_.push_back(std::move(p));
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
