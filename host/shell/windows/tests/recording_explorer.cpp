// A stand-in for explorer.exe, copied where a test needs one: it records the
// program file that runs (so a test sees which copy was started) and then the
// arguments that Windows' own parsing gives it, NUL-separated in UTF-8, into
// the file named by TOVANEL_EXPLORER_RECORD (written aside, then renamed into
// place).
#include <windows.h>

#include <shellapi.h>

#include <string>

#include "host/common/windows/handle_owners.hpp"
#include "host/common/windows/wide_text.hpp"

int main() {
  using tovanel::to_utf8;
  wchar_t record[MAX_PATH];
  if (::GetEnvironmentVariableW(L"TOVANEL_EXPLORER_RECORD", record, MAX_PATH) == 0) {
    return 2;
  }
  int argc = 0;
  const tovanel::LocalMemory<wchar_t*> argv(::CommandLineToArgvW(::GetCommandLineW(), &argc));
  wchar_t image[MAX_PATH];
  const DWORD image_size = ::GetModuleFileNameW(nullptr, image, MAX_PATH);
  std::string out = to_utf8(std::wstring(image, image_size));
  out += '\0';
  for (int i = 0; argv && i < argc; ++i) {
    out += to_utf8(argv.get()[i]);
    out += '\0';
  }
  const std::wstring partial = std::wstring(record) + L".partial";
  {
    const tovanel::FileOwner file(::CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr,
                                                CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    ::WriteFile(file.get(), out.data(), static_cast<DWORD>(out.size()), &written, nullptr);
  } // closed before the move
  return ::MoveFileExW(partial.c_str(), record, MOVEFILE_REPLACE_EXISTING) ? 0 : 3;
}
