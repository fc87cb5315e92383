#pragma once
// Test-only WebView2 stand-in (never shipped): WebView2's objects are
// single-threaded. Each remembers the thread that made it (the program's UI
// thread, where the environment was created); a call from any other thread
// fails with RPC_E_WRONG_THREAD and changes nothing.
#include <windows.h>

namespace tovanel::standin {

class OwnThread {
public:
  /// S_OK on the thread that made the object, RPC_E_WRONG_THREAD elsewhere.
  HRESULT check() const { return ::GetCurrentThreadId() == id_ ? S_OK : RPC_E_WRONG_THREAD; }

private:
  DWORD id_ = ::GetCurrentThreadId();
};

} // namespace tovanel::standin
