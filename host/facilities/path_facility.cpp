#include "host/facilities/path_facility.hpp"

#include <array>
#include <utility>

#include "host/common/json_fields.hpp"
#include "host/config/facility_operations.hpp"
#include "host/facilities/platform_paths.hpp"

namespace tovanel::facilities {
namespace fs = std::filesystem;
using commands::Outcome;

namespace {

Result<std::vector<std::string>> string_list(const Json& message, std::string_view name) {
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

Result<fs::path> known_folder(const fs::path& folder, std::string_view name) {
  if (folder.empty()) {
    std::string text = "the ";
    text.append(name).append(" folder is not known on this system");
    return Error{std::move(text)};
  }
  return folder;
}

Outcome text(const fs::path& p) {
  return Json(path_text(p));
}

// "\\server\share\x" or "//server/share/x" on Windows, where both separate.
bool starts_with_server(const fs::path& p) {
  const auto& text = p.native();
  const auto separator = [](auto c) { return c == '/' || c == fs::path::preferred_separator; };
  return fs::path::preferred_separator == '\\' && text.size() > 2 && separator(text[0]) &&
         separator(text[1]);
}

Outcome lacks(const std::string& path, std::string_view what) {
  std::string out = "`";
  out.append(path).append("` has no ").append(what);
  return Error{std::move(out)};
}

} // namespace

fs::path normalize_path(const fs::path& path) {
  // The standard library on Windows sees no root in "\\server\share": the
  // leading pair of separators would become one, a path on the current drive.
  if (starts_with_server(path)) {
    return fs::path(fs::path::string_type(1, fs::path::preferred_separator) +
                    normalize_path(path.native().substr(1)).native());
  }
  fs::path normal = path.lexically_normal();
  // "a/b/" names "a/b"; a root ("/", "C:\") keeps its separator.
  while (normal.has_relative_path() && !normal.has_filename()) {
    normal = normal.parent_path();
  }
  return normal.empty() ? fs::path(".") : normal;
}

PathFacility::PathFacility(BaseFolders folders) : folders_(std::move(folders)) {}

Result<fs::path> PathFacility::base_folder(std::string_view name) const {
  if (name == "AppLocalData" || name == "AppData") {
    return folders_.app_local_data;
  }
  if (name == "AppLog") {
    return folders_.app_local_data / "logs";
  }
  const std::string& app = folders_.bundle_identifier;
  if (name == "AppConfig" || name == "AppCache") {
    auto folder = known_folder(
        user_folder(name == "AppConfig" ? UserFolder::Config : UserFolder::Cache), name);
    return folder ? Result<fs::path>(folder.value() / path_from_text(app)) : folder;
  }
  static constexpr std::pair<std::string_view, UserFolder> kUserFolders[] = {
      {"Home", UserFolder::Home},         {"Temp", UserFolder::Temp},
      {"Data", UserFolder::Data},         {"LocalData", UserFolder::LocalData},
      {"Config", UserFolder::Config},     {"Cache", UserFolder::Cache},
      {"Desktop", UserFolder::Desktop},   {"Document", UserFolder::Document},
      {"Download", UserFolder::Download},
  };
  for (const auto& [folder, which] : kUserFolders) {
    if (folder == name) {
      return known_folder(user_folder(which), name);
    }
  }
  std::string error = "unknown base folder `";
  error.append(name).append("`");
  return Error{std::move(error)};
}

namespace {

Outcome resolve_directory(const PathFacility& paths, const Json& message) {
  auto name = string_field(message, "directory");
  if (!name) {
    return Outcome{Error{name.error()}};
  }
  auto rest = optional_string_field(message, "path");
  if (!rest) {
    return Outcome{Error{rest.error()}};
  }
  auto folder = paths.base_folder(name.value());
  if (!folder) {
    return Outcome{Error{folder.error()}};
  }
  const fs::path p = rest.value() ? folder.value() / path_from_text(*rest.value()) : folder.value();
  return text(normalize_path(p));
}

// The message's `paths` joined onto `start`: an absolute part replaces what came before.
Outcome joined(const Json& message, fs::path start) {
  auto parts = string_list(message, "paths");
  if (!parts) {
    return Outcome{Error{parts.error()}};
  }
  for (const auto& part : parts.value()) {
    start /= path_from_text(part);
  }
  return text(normalize_path(start));
}

Outcome is_absolute(const Json& message) {
  auto p = string_field(message, "path");
  if (!p) {
    return Outcome{Error{p.error()}};
  }
  const fs::path given = path_from_text(p.value());
  return Outcome{Json(given.is_absolute() || starts_with_server(given))};
}

// The message's `path`: as given, and in normal form.
struct GivenPath {
  std::string text;
  fs::path normal;
};

Result<GivenPath> given_path(const Json& message) {
  auto given = string_field(message, "path");
  if (!given) {
    return Error{given.error()};
  }
  fs::path normal = normalize_path(path_from_text(given.value()));
  return GivenPath{std::move(given.value()), std::move(normal)};
}

Outcome dirname(const GivenPath& given) {
  const fs::path& p = given.normal;
  if (!p.has_relative_path() || !p.has_parent_path()) {
    return lacks(given.text, "parent folder");
  }
  return text(p.parent_path());
}

Outcome extname(const GivenPath& given) {
  const std::string ext = path_text(given.normal.extension());
  return text(ext.empty() ? ext : ext.substr(1));
}

Outcome basename(const GivenPath& given, const Json& message) {
  const fs::path& p = given.normal;
  if (!p.has_relative_path() || p == ".") {
    return lacks(given.text, "base name");
  }
  std::string name = path_text(p.filename());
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

// An answer about the message's `path` alone.
template <class Answer> Outcome about_given(const Json& message, Answer answer) {
  auto given = given_path(message);
  if (!given) {
    return Outcome{Error{given.error()}};
  }
  return answer(given.value());
}

} // namespace

PathFacility::Operations PathFacility::operations() {
  static constexpr std::array<commands::Operation<Handler>, 8> kTable{{
      {"resolveDirectory", [](PathFacility& p, const Json& m) { return resolve_directory(p, m); }},
      {"resolve",
       [](PathFacility&, const Json& m) {
         std::error_code ec;
         return joined(m, fs::current_path(ec));
       }},
      {"normalize",
       [](PathFacility&, const Json& m) {
         return about_given(m, [](const GivenPath& g) { return text(g.normal); });
       }},
      {"join", [](PathFacility&, const Json& m) { return joined(m, fs::path()); }},
      {"dirname", [](PathFacility&, const Json& m) { return about_given(m, dirname); }},
      {"extname", [](PathFacility&, const Json& m) { return about_given(m, extname); }},
      {"basename",
       [](PathFacility&, const Json& m) {
         return about_given(m, [&m](const GivenPath& g) { return basename(g, m); });
       }},
      {"isAbsolute", [](PathFacility&, const Json& m) { return is_absolute(m); }},
  }};
  static_assert(commands::names_exactly(kTable, config::kPathOperations.names));
  return kTable;
}

} // namespace tovanel::facilities
