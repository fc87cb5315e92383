#pragma once
// Owners of the Windows handles and buffers the host holds, each with the
// call that gives it back (see host/common/owner.hpp).
#include <windows.h>

#include <objbase.h>

#include "host/common/owner.hpp"

namespace tovanel {

inline void close_handle(HANDLE handle) noexcept {
  ::CloseHandle(handle);
}
inline HANDLE invalid_handle() noexcept {
  return INVALID_HANDLE_VALUE;
}
inline void close_search(HANDLE search) noexcept {
  ::FindClose(search);
}
inline void free_task_memory(void* memory) noexcept {
  ::CoTaskMemFree(memory);
}
inline void free_local_memory(void* memory) noexcept {
  ::LocalFree(memory);
}
inline void free_library(HMODULE module) noexcept {
  ::FreeLibrary(module);
}

/// A kernel object's handle (a process, a thread, a mutex): null when none.
using HandleOwner = Owner<HANDLE, &close_handle>;
/// A handle from CreateFile: INVALID_HANDLE_VALUE when none.
using FileOwner = Owner<HANDLE, &close_handle, &invalid_handle>;
/// A search from FindFirstFile: INVALID_HANDLE_VALUE when none.
using SearchOwner = Owner<HANDLE, &close_search, &invalid_handle>;
/// Memory COM allocated for the caller (texts a COM call hands out).
template <class T> using TaskMemory = Owner<T*, &free_task_memory>;
/// Memory LocalAlloc allocated for the caller (FormatMessage's buffer).
template <class T> using LocalMemory = Owner<T*, &free_local_memory>;
/// A module from LoadLibrary.
using ModuleOwner = Owner<HMODULE, &free_library>;

} // namespace tovanel
