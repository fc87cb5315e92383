// The data folder under the real Windows environment: the local application
// data known folder, and the bundle identifier below it.
#include <windows.h>

#include <knownfolders.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include "host/common/windows/handle_owners.hpp"
#include "host/common/windows/wide_text.hpp"
#include "host/config/data_folders.hpp"

namespace tovanel::config {
namespace {

TEST(WindowsDataFolder, IsLocalAppDataSilvanodeDesktop) {
  ASSERT_EQ(build_platform(), Platform::Windows);
  TaskMemory<wchar_t> known;
  ASSERT_EQ(::SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, known.put()), S_OK);
  const std::string expected = to_utf8(known.get()) + "\\Silvanode.Desktop";

  const auto folder = local_data_folder(build_platform(), process_environment, "Silvanode.Desktop");
  ASSERT_TRUE(folder) << folder.error();
  EXPECT_EQ(folder.value(), expected);
}

TEST(WindowsEnvironment, IsReadAsUtf8) {
  // A user folder such as C:\Users\Müller must name the same folder as UTF-8.
  ASSERT_TRUE(::SetEnvironmentVariableW(L"TOVANEL_TEST_FOLDER", L"C:\\Users\\M\u00fcller"));
  EXPECT_EQ(process_environment("TOVANEL_TEST_FOLDER"), "C:\\Users\\M\u00fcller");
  ::SetEnvironmentVariableW(L"TOVANEL_TEST_FOLDER", nullptr);
  EXPECT_EQ(process_environment("TOVANEL_TEST_FOLDER"), std::nullopt);
}

} // namespace
} // namespace tovanel::config
