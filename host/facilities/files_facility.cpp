#include "host/facilities/files_facility.hpp"

#include <algorithm>
#include <string>

#include "host/commands/reply_script.hpp"
#include "host/common/json_fields.hpp"
#include "host/common/refusal.hpp"
#include "host/common/utf8.hpp"
#include "host/config/facility_operations.hpp"
#include "host/facilities/file_calls.hpp"
#include "host/facilities/platform_paths.hpp"
#include "host/facilities/scoped_path.hpp"
#include "host/http/pooled_work.hpp"
#include "host/http/response_record.hpp"

namespace tovanel::facilities {
namespace fs = std::filesystem;
using commands::Outcome;
using http::kMaxReplyScript;
using http::kMaxReplyValues;

Error file_failure(std::string_view what, const fs::path& path, std::string_view reason) {
  std::string text(what);
  text.append(" `").append(path_text(path)).append("`: ").append(reason);
  return Error{std::move(text)};
}

namespace {

std::string the_file(const fs::path& path) {
  return "the file `" + path_text(path) + "`";
}

Result<std::string> contents_of(const Json& message, const fs::path& path) {
  auto it = message.find("contents");
  if (it == message.end()) {
    return Error{missing_field("contents")};
  }
  // Checked before anything is copied: a byte array costs far more than its bytes.
  const std::size_t size = it->is_string()  ? it->get_ref<const std::string&>().size()
                           : it->is_array() ? it->size()
                                            : 0;
  if (size > kMaxReplyScript) {
    return Error{too_large_to_write(the_file(path), kMaxReplyScript)};
  }
  if (it->is_string()) {
    return it->get<std::string>();
  }
  if (it->is_array()) {
    std::string out;
    out.reserve(size);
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

Outcome list_directory(const ScopedEntry& dir) {
  auto entries = list_folder(dir);
  if (!entries) {
    return Error{entries.error()};
  }
  std::sort(entries.value().begin(), entries.value().end(),
            [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
  Json out = Json::array();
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
    : data_folder_(std::move(data_folder)), excluded_(std::move(excluded)),
      pool_(std::make_unique<http::WorkerPool>(kWorkers)) {}

FilesFacility::~FilesFacility() {
  pool_.reset();
}

void FilesFacility::post(commands::Work work, commands::ReplyFn reply) {
  http::post_work(*pool_, std::move(work), std::move(reply));
}

Result<ScopedEntry> FilesFacility::in_scope(const Json& message, ScopeUse use) const {
  auto requested = string_field(message, "path");
  if (!requested) {
    return Error{requested.error()};
  }
  return resolve_in_scope(data_folder_, requested.value(), use, excluded_);
}

commands::Answer FilesFacility::on_entry(const Json& message, ScopeUse use, About about) {
  return commands::Work{[this, message, use, about] {
    auto entry = in_scope(message, use);
    if (!entry) {
      return Outcome{Error{entry.error()}};
    }
    return about(entry.value(), message);
  }};
}

namespace {

Outcome read_file(const ScopedEntry& file, const Json&) {
  // One value a byte, as Http's byte answers.
  auto read = read_file_bytes(file, kMaxReplyValues);
  if (!read) {
    return Outcome{Error{read.error()}};
  }
  if (read.value().over) {
    return Outcome{Error{too_large_for_page(
        the_file(file.path), "it holds more than " + std::to_string(kMaxReplyValues) + " bytes")}};
  }
  Json out = Json::array();
  for (const char c : read.value().bytes) {
    out.push_back(static_cast<unsigned char>(c));
  }
  return Outcome{std::move(out)};
}

Outcome read_text_file(const ScopedEntry& file, const Json&) {
  // Each byte takes at least one character of script: a larger file never fits.
  auto read = read_file_bytes(file, kMaxReplyScript);
  if (!read) {
    return Outcome{Error{read.error()}};
  }
  const Error too_large{too_large_for_page(the_file(file.path), script_text_over(kMaxReplyScript))};
  if (read.value().over) {
    return Outcome{too_large};
  }
  // Control characters and invalid UTF-8 (as U+FFFD) grow up to sevenfold in
  // the script: counted before the replacement copies the text.
  Json text(std::move(read.value().bytes));
  if (commands::script_value_size(text) > kMaxReplyScript) {
    return Outcome{too_large};
  }
  // The usual file is valid text already, and is handed on without a copy.
  if (is_valid_utf8(text.get_ref<const std::string&>())) {
    return Outcome{std::move(text)};
  }
  return Outcome{Json(replace_invalid_utf8(text.get_ref<const std::string&>()))};
}

Outcome write_file(const ScopedEntry& file, const Json& message) {
  auto contents = contents_of(message, file.path);
  if (!contents) {
    return Outcome{Error{contents.error()}};
  }
  auto written = write_file_bytes(file, contents.value());
  if (!written) {
    return Outcome{Error{written.error()}};
  }
  return Outcome{Json(nullptr)};
}

Outcome read_dir(const ScopedEntry& dir, const Json&) {
  return list_directory(dir);
}

Outcome exists(const ScopedEntry& entry, const Json&) {
  return Outcome{Json(entry_exists(entry))};
}

} // namespace

FilesFacility::Operations FilesFacility::operations() {
  // readDir and exists may name the scope's root; the others only an entry in it.
  static constexpr std::array<commands::Operation<Handler>, 5> kTable{{
      {"readFile",
       [](FilesFacility& f, const Json& m) { return f.on_entry(m, ScopeUse::Entry, read_file); }},
      {"readTextFile",
       [](FilesFacility& f, const Json& m) {
         return f.on_entry(m, ScopeUse::Entry, read_text_file);
       }},
      {"writeFile",
       [](FilesFacility& f, const Json& m) { return f.on_entry(m, ScopeUse::Entry, write_file); }},
      {"readDir", [](FilesFacility& f,
                     const Json& m) { return f.on_entry(m, ScopeUse::EntryOrRoot, read_dir); }},
      {"exists", [](FilesFacility& f,
                    const Json& m) { return f.on_entry(m, ScopeUse::EntryOrRoot, exists); }},
  }};
  static_assert(commands::names_exactly(kTable, config::kFilesOperations.names));
  return kTable;
}

} // namespace tovanel::facilities
