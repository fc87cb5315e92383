#pragma once
// Reference counting and QueryInterface for a COM object the host makes
// itself. It implements one chain of interface versions (ICoreWebView2 <- _2
// <- _3 ...; a handler's chain is its one interface), so every IID it answers
// shares one vtable pointer; any other interface gets E_NOINTERFACE. The last
// Release deletes it.
#include <windows.h>

#include <atomic>

namespace tovanel {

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
  ComObject() = default; // with the one reference its maker hands on
  virtual ~ComObject() = default;

private:
  std::atomic<ULONG> references_{1};
};

} // namespace tovanel
