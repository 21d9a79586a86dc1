// The component model: objects with an owner, a name and published
// properties that can be reached by name at run time (the settings store
// binds "Component.Property" lines through them).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/function.h"

namespace vcl {

using TColor = std::int32_t;

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clGray = 0x808080;
constexpr TColor clWindowText = static_cast<TColor>(0x80000008);
constexpr TColor clBtnFace = static_cast<TColor>(0x8000000F);
constexpr TColor clBtnShadow = static_cast<TColor>(0x80000010);
constexpr TColor clBtnHighlight = static_cast<TColor>(0x80000014);
constexpr TColor clMenu = static_cast<TColor>(0x80000004);
constexpr TColor clMenuText = static_cast<TColor>(0x80000007);
constexpr TColor clHighlight = static_cast<TColor>(0x8000000D);
constexpr TColor clHighlightText = static_cast<TColor>(0x8000000E);
constexpr TColor clGrayText = static_cast<TColor>(0x80000011);

class TPersistent;
using TObject = TPersistent;
using TNotifyEvent = win::Function<void(TObject* Sender)>;

enum class TPropKind { Boolean, Enumeration, Integer, Color, String, Set, Object };

// One published property. Ordinal kinds (Boolean, Enumeration, Integer,
// Color, Set as a bit mask) use getOrdinal/setOrdinal; String uses
// getString/setString; Object uses getObject.
struct TPropInfo {
  std::string name;
  TPropKind kind = TPropKind::Integer;
  std::vector<std::string> identifiers;  // enumeration values or set members, in order
  win::Function<std::int64_t()> getOrdinal;
  win::Function<void(std::int64_t)> setOrdinal;
  win::Function<std::string()> getString;
  win::Function<void(const std::string&)> setString;
  win::Function<TPersistent*()> getObject;
};

bool SameText(const std::string& a, const std::string& b);

class TPersistent {
 public:
  virtual ~TPersistent() = default;
  const std::vector<TPropInfo>& Properties() const { return props_; }
  // Looks a property up without regard to case; nullptr when there is none.
  const TPropInfo* FindProperty(const std::string& name) const;

 protected:
  // Names and identifiers are the literals of the component's source: the
  // strings are made here, once, not at every call. Ordinal properties hold
  // their value as a 64-bit number: a getter's bool, colour or set converts
  // to it, and a setter's parameter from it, in the getter's and setter's
  // own call (no second callable around each).
  using OrdinalGet = win::Function<std::int64_t()>;
  using OrdinalSet = win::Function<void(std::int64_t)>;
  void PublishBool(const char* name, OrdinalGet get, OrdinalSet set);
  void PublishInt(const char* name, OrdinalGet get, OrdinalSet set);
  void PublishColor(const char* name, OrdinalGet get, OrdinalSet set);
  void PublishString(const char* name, win::Function<std::string()> get,
                     win::Function<void(const std::string&)> set);
  void PublishEnum(const char* name, std::initializer_list<const char*> identifiers,
                   OrdinalGet get, OrdinalSet set);
  void PublishSet(const char* name, std::initializer_list<const char*> members, OrdinalGet get,
                  OrdinalSet set);
  void PublishObject(const char* name, win::Function<TPersistent*()> get);
  // A property that is a plain field, read and written in place.
  void PublishBoolField(const char* name, bool* field);
  void PublishIntField(const char* name, int* field);
  void PublishColorField(const char* name, TColor* field);
  void PublishStringField(const char* name, std::string* field);

 private:
  TPropInfo& AddProperty(const char* name, TPropKind kind);
  void PublishOrdinal(const char* name, TPropKind kind, std::initializer_list<const char*> names,
                      OrdinalGet get, OrdinalSet set);
  std::vector<TPropInfo> props_;
};

// Base of every component. An owner destroys the components it owns, last
// created first, when it is destroyed itself.
class TControl;
class TForm;
class TRxSpeedButton;

class TComponent : public TPersistent {
 public:
  explicit TComponent(TComponent* owner);
  ~TComponent() override;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name) { name_ = name; }
  void SetName(const char* name) { name_ = name; }
  TComponent* Owner() const { return owner_; }
  const std::vector<TComponent*>& Components() const { return components_; }
  // Finds an owned component by name, without regard to case.
  TComponent* FindComponent(const std::string& name) const;
  // Called once on every component of a form after the form description has
  // been applied to all of them, in creation order.
  virtual void Loaded() {}
  // What kind of component this is. The Windows builds go without RTTI (its
  // type records and names cost the exe several KB), so no dynamic_cast.
  virtual TControl* AsControl() { return nullptr; }
  virtual TForm* AsForm() { return nullptr; }
  const TForm* AsForm() const { return const_cast<TComponent*>(this)->AsForm(); }
  virtual TRxSpeedButton* AsSpeedButton() { return nullptr; }

 private:
  TComponent* owner_;
  std::string name_;
  std::vector<TComponent*> components_;
};

}  // namespace vcl
