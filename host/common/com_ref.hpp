#pragma once
// A counted reference to an object with AddRef and Release (a COM object):
// the reference-counted form of Owner. Copies add a reference of their own,
// the last one to go releases. No <windows.h> here: it serves any such type.
#include "host/common/owner.hpp"

namespace tovanel {

template <class T> void release_reference(T* object) noexcept {
  object->Release();
}

template <class T> class ComRef {
public:
  ComRef() noexcept = default;
  /// Takes over a reference the caller owns (a new object, an out parameter).
  static ComRef adopt(T* object) noexcept {
    ComRef r;
    r.owner_.reset(object);
    return r;
  }
  /// Adds a reference of its own to an object it was lent.
  static ComRef share(T* object) noexcept {
    if (object != nullptr) {
      object->AddRef();
    }
    return adopt(object);
  }
  ComRef(const ComRef& other) noexcept : owner_(other.hand_out()) {}
  ComRef(ComRef&& other) noexcept = default;
  ComRef& operator=(ComRef other) noexcept {
    owner_ = std::move(other.owner_);
    return *this;
  }
  ~ComRef() = default;

  T* get() const noexcept { return owner_.get(); }
  T* operator->() const noexcept { return owner_.get(); }
  explicit operator bool() const noexcept { return static_cast<bool>(owner_); }

  /// Releases the reference held and takes over `adopted`.
  void reset(T* adopted = nullptr) noexcept { owner_.reset(adopted); }
  /// For an out parameter: releases the reference held first.
  T** put() noexcept { return owner_.put(); }
  /// A new reference for an out parameter; this one keeps its own.
  T* hand_out() const noexcept {
    T* object = owner_.get();
    if (object != nullptr) {
      object->AddRef();
    }
    return object;
  }

private:
  Owner<T*, &release_reference<T>> owner_;
};

} // namespace tovanel
