#pragma once
// One COM callback object for a WebView2 handler interface: reference
// counted, answering QueryInterface for IUnknown and its own interface, and
// forwarding Invoke to a function. (MinGW has no WRL to make these.) No C++
// exception crosses into the web view: Invoke catches it, writes a line to
// the standard error stream and returns a failure code.
#include <windows.h>

#include <atomic>
#include <exception>
#include <functional>
#include <iostream>
#include <utility>

namespace tovanel::shell::win32 {

template <class Interface, const IID& kIid, class... Args>
class ComHandler final : public Interface {
public:
  using Function = std::function<HRESULT(Args...)>;

  /// A new handler with one reference, which the caller hands on (the web
  /// view takes its own) and then releases.
  static Interface* make(Function f) { return new ComHandler(std::move(f)); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (out == nullptr) {
      return E_POINTER;
    }
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, kIid)) {
      *out = static_cast<Interface*>(this);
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
  HRESULT STDMETHODCALLTYPE Invoke(Args... args) override {
    try {
      return f_(args...);
    } catch (const std::exception& e) {
      std::cerr << "A web view handler failed: " << e.what() << std::endl;
      return E_FAIL;
    } catch (...) {
      std::cerr << "A web view handler failed: unknown exception" << std::endl;
      return E_UNEXPECTED;
    }
  }

private:
  explicit ComHandler(Function f) : f_(std::move(f)) {}
  ~ComHandler() = default;

  Function f_;
  std::atomic<ULONG> references_{1};
};

/// Holds one reference to a COM object and releases it at the end.
template <class T> class ComPtr {
public:
  ComPtr() = default;
  explicit ComPtr(T* adopted) : p_(adopted) {}
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() { reset(); }
  void reset(T* adopted = nullptr) {
    if (p_ != nullptr) {
      p_->Release();
    }
    p_ = adopted;
  }
  /// Keeps its own reference to an object it was lent.
  void share(T* lent) {
    if (lent != nullptr) {
      lent->AddRef();
    }
    reset(lent);
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T** put() {
    reset();
    return &p_;
  }
  explicit operator bool() const { return p_ != nullptr; }

private:
  T* p_ = nullptr;
};

} // namespace tovanel::shell::win32
