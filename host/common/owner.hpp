#pragma once
// One owner for every handle the host holds: a handle plus the function that
// gives it back, called once when the owner goes (never for the empty value),
// so every path out of a function, errors included, returns it. Move-only; a
// moved-from owner is empty. ComRef (com_ref.hpp) is its reference-counted form.
#include <type_traits>
#include <utility>

namespace tovanel {

/// The empty value of most handles: null, zero.
template <class Handle> constexpr Handle null_handle() noexcept {
  return Handle{};
}

/// `kRelease(handle)` gives a handle back; `kEmpty()` is the value that owns
/// nothing (a function, since some, like INVALID_HANDLE_VALUE, are no
/// constant expressions).
template <class Handle, auto kRelease, auto kEmpty = &null_handle<Handle>> class Owner {
public:
  Owner() noexcept = default;
  /// Takes over `handle`.
  explicit Owner(Handle handle) noexcept : handle_(handle) {}
  Owner(Owner&& other) noexcept : handle_(other.release()) {}
  Owner& operator=(Owner&& other) noexcept {
    reset(other.release());
    return *this;
  }
  Owner(const Owner&) = delete;
  Owner& operator=(const Owner&) = delete;
  ~Owner() { reset(); }

  Handle get() const noexcept { return handle_; }
  explicit operator bool() const noexcept { return handle_ != kEmpty(); }

  /// The handle itself, for pointers to a structure (a GError's message).
  auto operator->() const noexcept
    requires std::is_pointer_v<Handle>
  {
    return handle_;
  }

  /// Gives up ownership: the caller now gives the handle back.
  [[nodiscard]] Handle release() noexcept { return std::exchange(handle_, kEmpty()); }

  /// Gives back the handle held, then takes over `handle`.
  void reset(Handle handle = kEmpty()) noexcept {
    const Handle old = std::exchange(handle_, handle);
    if (old != kEmpty()) {
      kRelease(old);
    }
  }

  /// For an out parameter: gives back the handle held, and returns where the
  /// call writes the new one.
  Handle* put() noexcept {
    reset();
    return &handle_;
  }

private:
  Handle handle_ = kEmpty();
};

} // namespace tovanel
