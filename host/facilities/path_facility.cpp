#include "host/facilities/path_facility.hpp"

#include <array>
#include <functional>

#include <glib.h>

#include "host/common/json_fields.hpp"
#include "host/common/utf8.hpp"

namespace tovanel::facilities {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

Result<std::vector<std::string>> string_list(const json& message, std::string_view name) {
  auto it = message.find(std::string(name));
  if (it == message.end()) {
    return Error{missing_field(name)};
  }
  if (!it->is_array()) {
    return Error{wrong_type(name, *it, "a sequence of strings")};
  }
  std::vector<std::string> out;
  for (const auto& v : *it) {
    if (!v.is_string()) {
      return Error{wrong_type(name, v, "a string")};
    }
    out.push_back(v.get<std::string>());
  }
  return out;
}

Result<fs::path> known_folder(const char* dir, std::string_view name) {
  if (dir == nullptr || *dir == '\0') {
    std::string text = "the ";
    text.append(name).append(" folder is not known on this system");
    return Error{std::move(text)};
  }
  return fs::path(dir);
}

Outcome text(const fs::path& p) {
  return json(replace_invalid_utf8(p.string()));
}

Outcome lacks(const std::string& path, std::string_view what) {
  std::string out = "`";
  out.append(path).append("` has no ").append(what);
  return Error{std::move(out)};
}

} // namespace

std::string normalize_path(const fs::path& path) {
  fs::path normal = path.lexically_normal();
  std::string out = normal.string();
  while (out.size() > 1 && out.back() == '/') {
    out.pop_back();
  }
  return out.empty() ? "." : out;
}

PathFacility::PathFacility(BaseFolders folders) : folders_(std::move(folders)) {}

Result<fs::path> PathFacility::base_folder(std::string_view name) const {
  const std::string& app = folders_.bundle_identifier;
  if (name == "AppLocalData" || name == "AppData") {
    return folders_.app_local_data;
  }
  if (name == "AppLog") {
    return folders_.app_local_data / "logs";
  }
  if (name == "AppConfig") {
    return fs::path(g_get_user_config_dir()) / app;
  }
  if (name == "AppCache") {
    return fs::path(g_get_user_cache_dir()) / app;
  }
  using Lookup = std::function<const char*()>;
  const std::array<std::pair<std::string_view, Lookup>, 9> system_folders{{
      {"Home", g_get_home_dir},
      {"Temp", g_get_tmp_dir},
      {"Data", g_get_user_data_dir},
      {"LocalData", g_get_user_data_dir},
      {"Config", g_get_user_config_dir},
      {"Cache", g_get_user_cache_dir},
      {"Desktop", [] { return g_get_user_special_dir(G_USER_DIRECTORY_DESKTOP); }},
      {"Document", [] { return g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS); }},
      {"Download", [] { return g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD); }},
  }};
  for (const auto& [folder, lookup] : system_folders) {
    if (folder == name) {
      return known_folder(lookup(), name);
    }
  }
  std::string error = "unknown base folder `";
  error.append(name).append("`");
  return Error{std::move(error)};
}

std::optional<Outcome> PathFacility::call(std::string_view operation, const json& message) {
  if (operation == "resolveDirectory") {
    auto name = string_field(message, "directory");
    if (!name) {
      return Outcome{Error{name.error()}};
    }
    auto rest = optional_string_field(message, "path");
    if (!rest) {
      return Outcome{Error{rest.error()}};
    }
    auto folder = base_folder(name.value());
    if (!folder) {
      return Outcome{Error{folder.error()}};
    }
    const fs::path p = rest.value() ? folder.value() / *rest.value() : folder.value();
    return text(normalize_path(p));
  }
  if (operation == "resolve" || operation == "join") {
    auto parts = string_list(message, "paths");
    if (!parts) {
      return Outcome{Error{parts.error()}};
    }
    std::error_code ec;
    fs::path p = operation == "resolve" ? fs::current_path(ec) : fs::path();
    for (const auto& part : parts.value()) {
      p /= part; // an absolute part replaces what came before
    }
    return text(normalize_path(p));
  }
  if (operation == "isAbsolute") {
    auto p = string_field(message, "path");
    return p ? Outcome{json(fs::path(p.value()).is_absolute())} : Outcome{Error{p.error()}};
  }
  if (operation != "normalize" && operation != "dirname" && operation != "extname" &&
      operation != "basename") {
    return std::nullopt;
  }
  auto given = string_field(message, "path");
  if (!given) {
    return Outcome{Error{given.error()}};
  }
  const fs::path p(normalize_path(given.value()));
  if (operation == "normalize") {
    return text(p);
  }
  if (operation == "dirname") {
    if (!p.has_relative_path() || !p.has_parent_path()) {
      return lacks(given.value(), "parent folder");
    }
    return text(p.parent_path());
  }
  if (operation == "extname") {
    const std::string ext = p.extension().string();
    return text(ext.empty() ? ext : ext.substr(1));
  }
  // basename
  if (!p.has_relative_path() || p == ".") {
    return lacks(given.value(), "base name");
  }
  std::string name = p.filename().string();
  auto ext = optional_string_field(message, "ext");
  if (!ext) {
    return Outcome{Error{ext.error()}};
  }
  if (ext.value() && !ext.value()->empty()) {
    std::string suffix = *ext.value();
    if (suffix.front() != '.') {
      suffix.insert(suffix.begin(), '.');
    }
    if (name.size() > suffix.size() && name.ends_with(suffix)) {
      name.resize(name.size() - suffix.size());
    }
  }
  return text(name);
}

} // namespace tovanel::facilities
