// The component model: objects with an owner, a name and published
// properties that can be reached by name at run time (the settings store
// binds "Component.Property" lines through them).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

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
using TNotifyEvent = std::function<void(TObject* Sender)>;

enum class TPropKind { Boolean, Enumeration, Integer, Color, String, Set, Object };

// One published property. Ordinal kinds (Boolean, Enumeration, Integer,
// Color, Set as a bit mask) use getOrdinal/setOrdinal; String uses
// getString/setString; Object uses getObject.
struct TPropInfo {
  std::string name;
  TPropKind kind = TPropKind::Integer;
  std::vector<std::string> identifiers;  // enumeration values or set members, in order
  std::function<std::int64_t()> getOrdinal;
  std::function<void(std::int64_t)> setOrdinal;
  std::function<std::string()> getString;
  std::function<void(const std::string&)> setString;
  std::function<TPersistent*()> getObject;
};

bool SameText(const std::string& a, const std::string& b);

class TPersistent {
 public:
  virtual ~TPersistent() = default;
  const std::vector<TPropInfo>& Properties() const { return props_; }
  // Looks a property up without regard to case; nullptr when there is none.
  const TPropInfo* FindProperty(const std::string& name) const;

 protected:
  void PublishBool(const std::string& name, std::function<bool()> get,
                   std::function<void(bool)> set);
  void PublishInt(const std::string& name, std::function<std::int64_t()> get,
                  std::function<void(std::int64_t)> set);
  void PublishColor(const std::string& name, std::function<TColor()> get,
                    std::function<void(TColor)> set);
  void PublishString(const std::string& name, std::function<std::string()> get,
                     std::function<void(const std::string&)> set);
  void PublishEnum(const std::string& name, std::vector<std::string> identifiers,
                   std::function<std::int64_t()> get, std::function<void(std::int64_t)> set);
  void PublishSet(const std::string& name, std::vector<std::string> members,
                  std::function<std::uint32_t()> get, std::function<void(std::uint32_t)> set);
  void PublishObject(const std::string& name, std::function<TPersistent*()> get);

 private:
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
