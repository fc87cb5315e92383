#include "host/shell/profile_folder.hpp"

#include <system_error>
#include <vector>

#include "host/config/data_folders.hpp"
#include "host/shell/folder_lock.hpp"

namespace tovanel::shell {
namespace fs = std::filesystem;

namespace {

bool present(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// Puts back into `data_folder` every entry of the staging folder whose name is
// free there. Gives false when something could not go back.
bool move_back(const fs::path& staging, const fs::path& data_folder) {
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(staging, ec))) {
    return true; // nothing of ours is there
  }
  bool all = true;
  std::vector<fs::path> entries;
  for (fs::directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
    entries.push_back(it->path());
  }
  for (const fs::path& entry : entries) {
    const fs::path back = data_folder / entry.filename();
    if (present(back)) {
      all = false;
      continue;
    }
    fs::rename(entry, back, ec);
    all = all && !ec;
  }
  fs::remove(staging, ec); // only when empty
  return all && !ec;
}

SettledProfile keep_earlier(const fs::path& data_folder, const fs::path& staging,
                            const std::string& reason) {
  std::string text = "The web view's profile stays in " + data_folder.string() + ": " + reason;
  if (!move_back(staging, data_folder)) {
    text += "; part of it is left in " + staging.string();
  }
  return {data_folder, text};
}

} // namespace

fs::path staging_folder(const fs::path& profile) {
  fs::path staging = profile;
  staging += config::kProfileStagingSuffix;
  return staging;
}

SettledProfile settle_profile(const fs::path& data_folder, const fs::path& profile,
                              std::span<const std::string_view> earlier_entries) {
  const FolderLock lock(data_folder);
  std::error_code ec;
  if (fs::is_directory(profile, ec)) {
    return {profile, {}};
  }
  const fs::path staging = staging_folder(profile);
  std::vector<std::string_view> to_move;
  for (std::string_view name : earlier_entries) {
    if (present(data_folder / name)) {
      to_move.push_back(name);
    }
  }
  if (to_move.empty() && !present(staging)) {
    fs::create_directories(profile, ec);
    return {profile, ec ? "cannot create " + profile.string() + ": " + ec.message() : ""};
  }

  fs::create_directories(staging, ec);
  if (ec) {
    return keep_earlier(data_folder, staging,
                        "cannot create " + staging.string() + ": " + ec.message());
  }
  for (std::string_view name : to_move) {
    fs::rename(data_folder / name, staging / name, ec);
    if (ec) {
      return keep_earlier(data_folder, staging,
                          "cannot move " + std::string(name) + ": " + ec.message());
    }
  }
  fs::rename(staging, profile, ec);
  if (ec) {
    return keep_earlier(data_folder, staging,
                        "cannot rename " + staging.string() + ": " + ec.message());
  }
  return {profile, {}};
}

} // namespace tovanel::shell
