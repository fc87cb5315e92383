#pragma once
// Test-only WebView2 stand-in (never shipped): reference counting and
// QueryInterface for its COM objects. Each object implements one chain of
// interface versions (ICoreWebView2 <- _2 <- _3 ...), so every version it
// answers shares one vtable pointer; any other interface gets E_NOINTERFACE.
#include <windows.h>

#include <atomic>
#include <string>
#include <string_view>

namespace tovanel::standin {

template <class Top, const IID&... kIids> class ComObject : public Top {
public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) {
      return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IUnknown) || (IsEqualIID(riid, kIids) || ...)) {
      *out = static_cast<Top*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      delete this;
    }
    return left;
  }

protected:
  ComObject() = default;
  virtual ~ComObject() = default;

private:
  std::atomic<ULONG> references_{1};
};

/// A counted reference that can be copied (into std::function, for one).
template <class T> class Ref {
public:
  Ref() = default;
  /// Takes over a reference the caller owns.
  static Ref adopt(T* p) {
    Ref r;
    r.p_ = p;
    return r;
  }
  /// Adds a reference of its own.
  static Ref share(T* p) {
    if (p != nullptr) {
      p->AddRef();
    }
    return adopt(p);
  }
  Ref(const Ref& o) : p_(o.p_) {
    if (p_ != nullptr) {
      p_->AddRef();
    }
  }
  Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  Ref& operator=(Ref o) noexcept {
    std::swap(p_, o.p_);
    return *this;
  }
  ~Ref() {
    if (p_ != nullptr) {
      p_->Release();
    }
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  /// A new reference for an out parameter.
  T* hand_out() const {
    if (p_ != nullptr) {
      p_->AddRef();
    }
    return p_;
  }

private:
  T* p_ = nullptr;
};

/// Out parameters, null-checked as WebView2 does (E_POINTER).
template <class T> HRESULT give(T* out, T value) {
  if (out == nullptr) {
    return E_POINTER;
  }
  *out = value;
  return S_OK;
}

template <class T> HRESULT give_ref(T** out, const Ref<T>& value) {
  if (out == nullptr) {
    return E_POINTER;
  }
  *out = value.hand_out();
  return S_OK;
}

/// A UTF-8 text as a string the caller frees with CoTaskMemFree, as WebView2
/// hands out every text.
HRESULT hand_out_text(std::string_view utf8, LPWSTR* out);
/// The UTF-8 form of a text the program passed in ("" for null).
std::string utf8_of(LPCWSTR text);

} // namespace tovanel::standin
