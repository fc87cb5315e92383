/*
 * Maps the user's folders to GLib's and converts paths to and from text. GLib keeps ownership of
 * the strings it returns; user_folder copies them into a path, so there is nothing to free.
 */
#include <glib.h>

#include "host/common/utf8.hpp"
#include "host/facilities/platform_paths.hpp"

namespace tovanel::facilities {
namespace fs = std::filesystem;

namespace {

const char* glib_folder(UserFolder which) {
  switch (which) {
  case UserFolder::Home:
    return g_get_home_dir();
  case UserFolder::Temp:
    return g_get_tmp_dir();
  case UserFolder::Data:
  // GLib has one user data folder, so both names give the same answer.
  case UserFolder::LocalData:
    return g_get_user_data_dir();
  case UserFolder::Config:
    return g_get_user_config_dir();
  case UserFolder::Cache:
    return g_get_user_cache_dir();
  case UserFolder::Desktop:
    // The special folders can be null when not configured; user_folder turns that into an empty
    // path, since building a path from null is undefined.
    return g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP);
  case UserFolder::Document:
    return g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
  case UserFolder::Download:
    return g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  }
  return nullptr;
}

} // namespace

fs::path user_folder(UserFolder which) {
  const char* folder = glib_folder(which);
  return folder == nullptr ? fs::path() : fs::path(folder);
}

std::string path_text(const fs::path& path) {
  return replace_invalid_utf8(path.string());
}

// File names are bytes here: the text is taken as it is.
fs::path path_from_text(std::string_view text) {
  return fs::path(std::string(text));
}

} // namespace tovanel::facilities
