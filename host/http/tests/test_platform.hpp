#pragma once
// What the HTTP tests need to know of the platform they run on: changing the
// environment, and the system's own text for the socket failures they cause.
#include <cstdlib>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tovanel::http::testing {

inline void set_environment(const char* name, const std::string& value) {
#ifdef _WIN32
  ::_putenv_s(name, value.c_str());
#else
  ::setenv(name, value.c_str(), 1);
#endif
}

inline void unset_environment(const char* name) {
#ifdef _WIN32
  ::_putenv_s(name, ""); // an empty value removes the variable
#else
  ::unsetenv(name);
#endif
}

/// Wine's sockets end a connection closed with a zero linger time in an
/// orderly way, so the client sees an early end instead of a reset.
inline bool resets_arrive_as_resets() {
#ifdef _WIN32
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") == nullptr;
#else
  return true;
#endif
}

enum class SocketFailure { Refused, Reset };

/// "Io Error: " with the system's text and number, as the facility reports a
/// socket failure (Winsock's WSAECONNREFUSED and WSAECONNRESET on Windows).
inline std::string io_error(SocketFailure failure) {
#ifdef _WIN32
  const int code = failure == SocketFailure::Refused ? 10061 : 10054;
#else
  const int code = failure == SocketFailure::Refused ? 111 : 104;
#endif
  return "Io Error: " + std::error_code(code, std::system_category()).message() + " (os error " +
         std::to_string(code) + ")";
}

} // namespace tovanel::http::testing
