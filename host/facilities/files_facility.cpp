#include "host/facilities/files_facility.hpp"

#include <algorithm>

#include "host/common/json_fields.hpp"
#include "host/common/utf8.hpp"
#include "host/config/facility_operations.hpp"
#include "host/facilities/file_calls.hpp"
#include "host/facilities/platform_paths.hpp"
#include "host/facilities/scoped_path.hpp"

namespace tovanel::facilities {
namespace fs = std::filesystem;
using nlohmann::json;

Error file_failure(std::string_view what, const fs::path& path, std::string_view reason) {
  std::string text(what);
  text.append(" `").append(path_text(path)).append("`: ").append(reason);
  return Error{std::move(text)};
}

namespace {

Result<std::string> contents_of(const json& message) {
  auto it = message.find("contents");
  if (it == message.end()) {
    return Error{missing_field("contents")};
  }
  if (it->is_string()) {
    return it->get<std::string>();
  }
  if (it->is_array()) {
    std::string out;
    for (const auto& b : *it) {
      if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 255) {
        return Error{wrong_type("contents", b, "a byte from 0 to 255")};
      }
      out.push_back(static_cast<char>(b.get<std::int64_t>()));
    }
    return out;
  }
  return Error{wrong_type("contents", *it, "a text or a sequence of bytes")};
}

Outcome list_directory(const fs::path& dir) {
  auto entries = list_folder(dir);
  if (!entries) {
    return Error{entries.error()};
  }
  std::sort(entries.value().begin(), entries.value().end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  json out = json::array();
  for (const auto& e : entries.value()) {
    out.push_back({{"name", e.name},
                   {"path", e.path},
                   {"isDirectory", e.is_directory},
                   {"isFile", e.is_file},
                   {"isSymlink", e.is_symlink}});
  }
  return out;
}

} // namespace

FilesFacility::FilesFacility(fs::path data_folder, std::vector<fs::path> excluded)
    : data_folder_(std::move(data_folder)), excluded_(std::move(excluded)) {}

Result<fs::path> FilesFacility::in_scope(const json& message, ScopeUse use) const {
  auto requested = string_field(message, "path");
  if (!requested) {
    return Error{requested.error()};
  }
  return resolve_in_scope(data_folder_, requested.value(), use, excluded_);
}

namespace {

// The answer about the entry the message names, once it is found in the scope.
Outcome at_path(const Result<fs::path>& path, const json& message,
                Outcome (*about)(const fs::path&, const json&)) {
  if (!path) {
    return Outcome{Error{path.error()}};
  }
  return about(path.value(), message);
}

Outcome read_file(const fs::path& p, const json&) {
  auto bytes = read_file_bytes(p);
  if (!bytes) {
    return Outcome{Error{bytes.error()}};
  }
  json out = json::array();
  for (const char c : bytes.value()) {
    out.push_back(static_cast<unsigned char>(c));
  }
  return Outcome{std::move(out)};
}

Outcome read_text_file(const fs::path& p, const json&) {
  auto bytes = read_file_bytes(p);
  if (!bytes) {
    return Outcome{Error{bytes.error()}};
  }
  return Outcome{json(replace_invalid_utf8(bytes.value()))};
}

Outcome write_file(const fs::path& p, const json& message) {
  auto contents = contents_of(message);
  if (!contents) {
    return Outcome{Error{contents.error()}};
  }
  auto written = write_file_bytes(p, contents.value());
  if (!written) {
    return Outcome{Error{written.error()}};
  }
  return Outcome{json(nullptr)};
}

Outcome read_dir(const fs::path& p, const json&) {
  return list_directory(p);
}

Outcome exists(const fs::path& p, const json&) {
  return Outcome{json(entry_exists(p))};
}

} // namespace

FilesFacility::Operations FilesFacility::operations() {
  // readDir and exists may name the scope's root; the others only an entry in it.
  static constexpr std::array<commands::Operation<Answer>, 5> kTable{{
      {"readFile",
       [](FilesFacility& f, const json& m) {
         return at_path(f.in_scope(m, ScopeUse::Entry), m, read_file);
       }},
      {"readTextFile",
       [](FilesFacility& f, const json& m) {
         return at_path(f.in_scope(m, ScopeUse::Entry), m, read_text_file);
       }},
      {"writeFile",
       [](FilesFacility& f, const json& m) {
         return at_path(f.in_scope(m, ScopeUse::Entry), m, write_file);
       }},
      {"readDir",
       [](FilesFacility& f, const json& m) {
         return at_path(f.in_scope(m, ScopeUse::EntryOrRoot), m, read_dir);
       }},
      {"exists",
       [](FilesFacility& f, const json& m) {
         return at_path(f.in_scope(m, ScopeUse::EntryOrRoot), m, exists);
       }},
  }};
  static_assert(commands::names_exactly(kTable, config::kFilesOperations.names));
  return kTable;
}

} // namespace tovanel::facilities
