#pragma once
// One COM callback object for a WebView2 handler interface: reference
// counted, answering QueryInterface for IUnknown and its own interface, and
// forwarding Invoke to a function. ComRef holds the references to it and to
// the web view's objects. (MinGW has no WRL to make these.) No C++
// exception crosses into the web view: Invoke catches it, writes a line to
// the standard error stream and returns a failure code.
#include <windows.h>

#include <exception>
#include <functional>
#include <iostream>
#include <utility>

#include "host/common/com_ref.hpp"
#include "host/common/windows/com_object.hpp"

namespace tovanel::shell::win32 {

template <class Interface, const IID& kIid, class... Args>
class ComHandler final : public ComObject<Interface, kIid> {
public:
  using Function = std::function<HRESULT(Args...)>;

  /// A new handler; the web view takes references of its own.
  static ComRef<Interface> make(Function f) {
    return ComRef<Interface>::adopt(new ComHandler(std::move(f)));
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
  ~ComHandler() override = default;

  Function f_;
};

} // namespace tovanel::shell::win32
