// A callable of one signature, like std::function, for the program's many
// event handlers and window procedures. Most of them are lambdas that capture
// a pointer or two: those are kept in the object itself and copied as bytes,
// so they need no code of their own but their call. std::function makes a
// manager function per lambda type (over a hundred alike in the exe); here
// only a callable too large or not trivially copyable has one, on the heap.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <new>
#include <type_traits>
#include <utility>

namespace win {

namespace detail {

// What every Function has whatever its signature: the storage, its copying
// and its end, so that code exists once in the exe, not once per signature.
class FunctionStorage {
 protected:
  static constexpr std::size_t kSize = 2 * sizeof(void*);
  struct Manager {
    void (*clone)(void* to, const void* from);
    void (*destroy)(void* storage);
  };
  using AnyCall = void (*)();  // the typed call, cast back by Function

  FunctionStorage() noexcept = default;
  FunctionStorage(const FunctionStorage& other) { CopyFrom(other); }
  FunctionStorage(FunctionStorage&& other) noexcept { StealFrom(other); }
  ~FunctionStorage() { Reset(); }
  FunctionStorage& operator=(const FunctionStorage&) = delete;

  void CopyFrom(const FunctionStorage& other) {
    if (other.manager_)
      other.manager_->clone(storage_, other.storage_);
    else
      std::memcpy(storage_, other.storage_, kSize);
    manager_ = other.manager_;
    call_ = other.call_;
  }
  void StealFrom(FunctionStorage& other) noexcept {
    std::memcpy(storage_, other.storage_, kSize);
    manager_ = other.manager_;
    call_ = other.call_;
    other.manager_ = nullptr;
    other.call_ = nullptr;
  }
  void Reset() noexcept {
    if (manager_) manager_->destroy(storage_);
    manager_ = nullptr;
    call_ = nullptr;
  }
  void Assign(const FunctionStorage& other) {
    if (this == &other) return;
    FunctionStorage copy(other);
    Reset();
    StealFrom(copy);
  }
  void Take(FunctionStorage& other) noexcept {
    if (this == &other) return;
    Reset();
    StealFrom(other);
  }

  alignas(void*) mutable unsigned char storage_[kSize] = {};
  AnyCall call_ = nullptr;
  const Manager* manager_ = nullptr;
};

}  // namespace detail

template <typename Signature>
class Function;

template <typename R, typename... Args>
class Function<R(Args...)> : private detail::FunctionStorage {
  template <typename F>
  using EnableIfCallable = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Function> &&
                                            std::is_invocable_r_v<R, std::decay_t<F>&, Args...>>;

 public:
  Function() noexcept = default;
  Function(std::nullptr_t) noexcept {}  // NOLINT: as std::function
  template <typename F, typename = EnableIfCallable<F>>
  Function(F&& f) {  // NOLINT: as std::function
    Emplace<std::decay_t<F>>(std::forward<F>(f));
  }
  Function(const Function& other) = default;
  Function(Function&& other) noexcept = default;
  ~Function() = default;

  Function& operator=(const Function& other) {
    Assign(other);
    return *this;
  }
  Function& operator=(Function&& other) noexcept {
    Take(other);
    return *this;
  }
  Function& operator=(std::nullptr_t) noexcept {
    Reset();
    return *this;
  }
  template <typename F, typename = EnableIfCallable<F>>
  Function& operator=(F&& f) {
    Function made(std::forward<F>(f));
    Take(made);
    return *this;
  }

  explicit operator bool() const noexcept { return call_ != nullptr; }
  friend bool operator==(const Function& f, std::nullptr_t) noexcept { return !f; }
  friend bool operator!=(const Function& f, std::nullptr_t) noexcept {
    return static_cast<bool>(f);
  }

  R operator()(Args... args) const {
    if (!call_) throw std::bad_function_call();
    return reinterpret_cast<Invoke>(call_)(storage_, std::forward<Args>(args)...);
  }

 private:
  using Invoke = R (*)(void* storage, Args&&... args);

  template <typename F>
  static constexpr bool kInPlace =
      sizeof(F) <= kSize && alignof(F) <= alignof(void*) &&
      std::is_trivially_copyable_v<F>&& std::is_trivially_destructible_v<F>;

  template <typename F>
  static F* Target(void* storage) {
    if constexpr (kInPlace<F>)
      return std::launder(reinterpret_cast<F*>(storage));
    else
      return *reinterpret_cast<F**>(storage);
  }
  template <typename F>
  static R Call(void* storage, Args&&... args) {
    return (*Target<F>(storage))(std::forward<Args>(args)...);
  }
  template <typename F>
  static void Clone(void* to, const void* from) {
    *reinterpret_cast<F**>(to) = new F(**reinterpret_cast<F* const*>(from));
  }
  template <typename F>
  static void Destroy(void* storage) {
    delete *reinterpret_cast<F**>(storage);
  }
  template <typename F>
  static inline const Manager kManager{&Clone<F>, &Destroy<F>};

  template <typename F, typename From>
  void Emplace(From&& f) {
    // An empty std::function or a null function pointer makes an empty one.
    // (A lambda without captures also turns into a pointer, but never null.)
    if constexpr (!std::is_function_v<std::remove_reference_t<From>> &&
                  (std::is_pointer_v<F> || std::is_member_pointer_v<F> ||
                   (std::is_constructible_v<bool, const F&> && !std::is_convertible_v<F, bool>))) {
      if (!static_cast<bool>(f)) return;
    }
    if constexpr (kInPlace<F>) {
      ::new (static_cast<void*>(storage_)) F(std::forward<From>(f));
    } else {
      *reinterpret_cast<F**>(storage_) = new F(std::forward<From>(f));
      manager_ = &kManager<F>;
    }
    call_ = reinterpret_cast<AnyCall>(&Call<F>);
  }
};

}  // namespace win
