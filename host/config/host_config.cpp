#include "host/config/host_config.hpp"

#include <algorithm>

#include "host/config/facility_operations.hpp"
#include "host/config/window_icon.hpp"

namespace tovanel::config {
namespace {

Identity console_identity() {
  Identity id;
  id.product_name = "TovanelAgent";
  id.bundle_identifier = "Silvanode.Desktop";
  id.icon_files = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                   "icons/icon.icns", "icons/icon.ico"};
  return id;
}

MainWindowConfig console_main_window() {
  MainWindowConfig w;
  w.label = "main";
  w.title = "Pos Tovanel Agent";
  w.start_page = "index.html";
  w.width = 800;
  w.height = 600;
  w.background = kPageBackground;
  const auto icon = default_window_icon();
  w.icon = {kWindowIconSize, kWindowIconSize, std::span<const std::uint8_t>(icon)};
  return w;
}

// The table row of a module: the operations it opens are those of its list.
FacilityAccess access(const FacilityOperations& operations) {
  // The list's string views are copied into strings, so the row owns its names.
  return {std::string(operations.module), {operations.names.begin(), operations.names.end()}};
}

} // namespace

// The router that applies it is built by facilities::console_router.
std::vector<FacilityAccess> facility_table() {
  return {
      access(kHttpOperations),         access(kFilesOperations),  access(kPathOperations),
      access(kShellOperations),        access(kAppOperations),    access(kEventOperations),
      access(kNotificationOperations), access(kWindowOperations),
  };
}

// The pointer leads into `facilities`: it is valid only while this HostConfig lives and the vector
// is not changed. Names are compared exactly, case included.
const FacilityAccess* HostConfig::facility(std::string_view module) const {
  const auto it = std::find_if(facilities.begin(), facilities.end(),
                               [module](const FacilityAccess& f) { return f.module == module; });
  return it == facilities.end() ? nullptr : &*it;
}

ConfigTexts console_config_texts() {
  return {TOVANEL_VERSION,
          "^https?://",
          {"http://localhost:9002/*", "http://localhost:9000/*", "http://localhost:9003/*",
           "http://**/", "http://*.*.*.*/*"}};
}

namespace {

// The refused paths are the profile folder, the same path with ".moving" added, and the 13 known
// entries placed directly in the data folder: 15 in all. The suffix is appended to the whole path,
// so the staging folder is a sibling of the profile folder, not inside it.
DataFolders web_view_folders(Platform platform, const std::string& app_local_data) {
  DataFolders folders{
      app_local_data, folder_entry(platform, app_local_data, kWebViewProfileFolder), {}};
  folders.outside_files_scope.push_back(folders.web_view_data);
  folders.outside_files_scope.push_back(folders.web_view_data + std::string(kProfileStagingSuffix));
  for (std::string_view entry : kWebViewProfileEntries) {
    folders.outside_files_scope.push_back(folder_entry(platform, app_local_data, entry));
  }
  return folders;
}

} // namespace

Result<HostConfig> build_host_config(const ConfigTexts& texts, Platform platform,
                                     const EnvironmentLookup& environment) {
  auto version = parse_semantic_version(texts.version);
  if (!version) {
    return Error{version.error()};
  }

  // Declared outside the try block so that the compiled pattern outlives it. std::regex reports a
  // bad pattern by throwing; the catch turns that into an Error like the other failures here.
  std::regex shell_open;
  try {
    shell_open = std::regex(texts.shell_open_pattern, std::regex::ECMAScript);
  } catch (const std::regex_error& e) {
    return Error{"the shell-open pattern `" + texts.shell_open_pattern +
                 "` is not a valid regular expression: " + e.what()};
  }

  auto allowlist = HttpAllowlist::compile(texts.http_allowlist);
  if (!allowlist) {
    return Error{allowlist.error()};
  }

  // The identity is needed before the folder lookup, because its bundle identifier is the last
  // part of the path. It is moved into the result only at the end, after that use.
  Identity identity = console_identity();
  auto folder = local_data_folder(platform, environment, identity.bundle_identifier);
  if (!folder) {
    return Error{folder.error()};
  }

  identity.version_text = texts.version;
  identity.version = std::move(version.value());
  return HostConfig{
      std::move(identity),
      console_main_window(),
      facility_table(),
      std::move(shell_open),
      std::move(allowlist.value()),
      web_view_folders(platform, folder.value()),
  };
}

} // namespace tovanel::config
