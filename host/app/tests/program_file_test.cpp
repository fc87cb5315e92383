// The built tovanel-agent.exe, read back as Windows reads it, and run once
// without the WebView2 runtime (as under Wine, which has none).
#include <windows.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/common/windows/handle_owners.hpp"
#include "host/common/windows/wide_text.hpp"

namespace tovanel::shell::win32 {
namespace {

const std::wstring kProgram = to_wide(TOVANEL_PROGRAM_FILE).value();

std::string version_value(const std::vector<char>& block, const wchar_t* name) {
  const std::wstring key = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
  void* value = nullptr;
  UINT length = 0;
  if (!::VerQueryValueW(block.data(), key.c_str(), &value, &length) || length == 0) {
    return {};
  }
  return to_utf8(std::wstring(static_cast<wchar_t*>(value), length - 1));
}

TEST(ProgramFile, VersionBlockNamesTheProduct) {
  const DWORD size = ::GetFileVersionInfoSizeW(kProgram.c_str(), nullptr);
  ASSERT_GT(size, 0u) << ::GetLastError();
  std::vector<char> block(size);
  ASSERT_TRUE(::GetFileVersionInfoW(kProgram.c_str(), 0, size, block.data()));
  EXPECT_EQ(version_value(block, L"FileVersion"), TOVANEL_PROJECT_VERSION);
  EXPECT_EQ(version_value(block, L"ProductVersion"), TOVANEL_PROJECT_VERSION);
  EXPECT_EQ(version_value(block, L"ProductName"), "TovanelAgent");
  EXPECT_EQ(version_value(block, L"FileDescription"), "TovanelAgent");

  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  const unsigned numbers[] = {TOVANEL_VERSION_NUMBERS};
  EXPECT_EQ(fixed->dwFileVersionMS, (numbers[0] << 16) | numbers[1]);
  EXPECT_EQ(fixed->dwFileVersionLS, numbers[2] << 16);
}

#pragma pack(push, 2)
struct IconGroupEntry { // GRPICONDIRENTRY
  BYTE width, height, colors, reserved;
  WORD planes, bit_count;
  DWORD bytes;
  WORD id;
};
#pragma pack(pop)

class ProgramResources : public ::testing::Test {
protected:
  void SetUp() override {
    module.reset(::LoadLibraryExW(kProgram.c_str(), nullptr,
                                  LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_TRUE(module) << ::GetLastError();
  }

  std::string resource(LPCWSTR name, LPCWSTR type) const {
    HRSRC found = ::FindResourceW(module.get(), name, type);
    if (found == nullptr) {
      return {};
    }
    const auto* data =
        static_cast<const char*>(::LockResource(::LoadResource(module.get(), found)));
    return std::string(data, ::SizeofResource(module.get(), found));
  }

  ModuleOwner module;
};

TEST_F(ProgramResources, IconGroupHoldsFourImagesThe256OneAsPng) {
  const std::string group = resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
  ASSERT_GE(group.size(), 6u);
  WORD count = 0;
  std::memcpy(&count, group.data() + 4, sizeof count);
  ASSERT_EQ(count, 4);
  ASSERT_EQ(group.size(), 6 + count * sizeof(IconGroupEntry));
  std::vector<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    IconGroupEntry entry;
    std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
    const int size = entry.width == 0 ? 256 : entry.width;
    sizes.push_back(size);
    const std::string image = resource(MAKEINTRESOURCEW(entry.id), MAKEINTRESOURCEW(3)); // RT_ICON
    ASSERT_EQ(image.size(), entry.bytes) << size;
    const bool png = image.starts_with("\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png, size == 256) << size;
    if (!png) {
      EXPECT_EQ(entry.bit_count, 32) << size;
    }
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 32, 128, 256}));
}

TEST_F(ProgramResources, ManifestAsksForCommonControls6) {
  const std::string manifest = resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
  EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\""), std::string::npos);
  EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string::npos) << manifest;
}

// Without it Windows stretches the window's bitmap at 125 % or 150 %: blurry text.
TEST_F(ProgramResources, ManifestDeclaresPerMonitorDpiAwareness) {
  const std::string manifest = resource(MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
  EXPECT_NE(manifest.find(">PerMonitorV2"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find(">true/pm<"), std::string::npos) << manifest;
}

TEST(ProgramFile, IsAWindowedProgram) {
  std::ifstream in(kProgram.c_str(), std::ios::binary);
  std::vector<char> head(4096);
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  IMAGE_DOS_HEADER dos;
  std::memcpy(&dos, head.data(), sizeof dos);
  ASSERT_EQ(dos.e_magic, IMAGE_DOS_SIGNATURE);
  IMAGE_NT_HEADERS64 nt;
  std::memcpy(&nt, head.data() + dos.e_lfanew, sizeof nt);
  ASSERT_EQ(nt.Signature, IMAGE_NT_SIGNATURE);
  EXPECT_EQ(nt.FileHeader.Machine, IMAGE_FILE_MACHINE_AMD64);
  EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

// Runs the program with its standard error stream read through a pipe.
TEST(ProgramFile, WithoutTheRuntimeItEndsWithTheFailureLine) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HandleOwner read_end;
  HandleOwner write_end;
  ASSERT_TRUE(::CreatePipe(read_end.put(), write_end.put(), &inherit, 0));
  ::SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdError = write_end.get();
  startup.hStdOutput = write_end.get();
  startup.hStdInput = nullptr;
  PROCESS_INFORMATION process{};
  std::wstring line = L"\"" + kProgram + L"\"";
  ASSERT_TRUE(::CreateProcessW(kProgram.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               nullptr, &startup, &process))
      << ::GetLastError();
  const HandleOwner started(process.hProcess);
  const HandleOwner thread(process.hThread);
  write_end.reset(); // the program's copy is then the pipe's only writer
  std::string output;
  char buffer[512];
  DWORD n = 0;
  while (::ReadFile(read_end.get(), buffer, sizeof buffer, &n, nullptr) && n > 0) {
    output.append(buffer, n);
  }
  read_end.reset();
  ASSERT_EQ(::WaitForSingleObject(started.get(), 60000), WAIT_OBJECT_0);
  DWORD code = 0;
  ::GetExitCodeProcess(started.get(), &code);

  EXPECT_NE(code, 0u);
  EXPECT_TRUE(output.starts_with("error while running application: ")) << output;
  EXPECT_NE(output.find("WebView2"), std::string::npos) << output;
  EXPECT_EQ(output.find('\n'), output.size() - 1) << "one line: " << output;
}

} // namespace
} // namespace tovanel::shell::win32
