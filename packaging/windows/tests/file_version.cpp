// Prints the file version text of a Windows program file, as the file's
// properties in Windows show it. Usage: file_version FILE (a Windows path).
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: file_version FILE\n");
    return 2;
  }
  const DWORD size = ::GetFileVersionInfoSizeA(argv[1], nullptr);
  std::vector<char> block(size);
  if (size == 0 || !::GetFileVersionInfoA(argv[1], 0, size, block.data())) {
    std::fprintf(stderr, "file_version: %s has no version block\n", argv[1]);
    return 1;
  }
  void* value = nullptr;
  UINT length = 0;
  if (!::VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\FileVersion", &value, &length) ||
      length == 0) {
    std::fprintf(stderr, "file_version: %s has no FileVersion\n", argv[1]);
    return 1;
  }
  std::printf("%s\n", static_cast<const char*>(value));
  return 0;
}
