#include "host/facilities/files_facility.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

#include "host/common/json_fields.hpp"
#include "host/common/utf8.hpp"
#include "host/facilities/scoped_path.hpp"

namespace tovanel::facilities {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

Error system_failure(std::string_view what, const std::string& path, int err) {
  std::string text(what);
  text.append(" `").append(path).append("`: ");
  text.append(std::error_code(err, std::system_category()).message());
  text.append(" (os error ").append(std::to_string(err)).append(")");
  return Error{std::move(text)};
}

class Descriptor {
public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

private:
  int fd_;
};

// The last component is never followed: a link swapped in after the scope
// check cannot lead the read or write elsewhere.
Result<std::string> read_bytes(const fs::path& path) {
  Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (fd.get() < 0) {
    return system_failure("failed to open file", path.string(), errno);
  }
  std::string out;
  char buf[65536];
  for (;;) {
    const auto n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return system_failure("failed to read file", path.string(), errno);
    }
    if (n == 0) {
      return out;
    }
    out.append(buf, static_cast<std::size_t>(n));
  }
}

Result<bool> write_bytes(const fs::path& path, std::string_view bytes) {
  Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (fd.get() < 0) {
    return system_failure("failed to open file", path.string(), errno);
  }
  while (!bytes.empty()) {
    const auto n = ::write(fd.get(), bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return system_failure("failed to write file", path.string(), errno);
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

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
  std::error_code ec;
  fs::directory_iterator it(dir, ec);
  if (ec) {
    return system_failure("failed to read folder", dir.string(), ec.value());
  }
  std::vector<fs::directory_entry> entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) {
      return system_failure("failed to read folder", dir.string(), ec.value());
    }
    entries.push_back(*it);
  }
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  json out = json::array();
  for (const auto& e : entries) {
    const auto status = e.symlink_status(ec);
    out.push_back({{"name", replace_invalid_utf8(e.path().filename().string())},
                   {"path", replace_invalid_utf8(e.path().string())},
                   {"isDirectory", fs::is_directory(status)},
                   {"isFile", fs::is_regular_file(status)},
                   {"isSymlink", fs::is_symlink(status)}});
  }
  return out;
}

} // namespace

FilesFacility::FilesFacility(fs::path data_folder, std::vector<fs::path> excluded)
    : data_folder_(std::move(data_folder)), excluded_(std::move(excluded)) {}

std::optional<Outcome> FilesFacility::call(std::string_view operation, const json& message) {
  if (!kOperations.has(operation)) {
    return std::nullopt;
  }
  auto requested = string_field(message, "path");
  if (!requested) {
    return Outcome{Error{requested.error()}};
  }
  const bool whole_folder = operation == "readDir" || operation == "exists";
  auto path = resolve_in_scope(data_folder_, requested.value(),
                               whole_folder ? ScopeUse::EntryOrRoot : ScopeUse::Entry, excluded_);
  if (!path) {
    return Outcome{Error{path.error()}};
  }
  const fs::path& p = path.value();

  if (operation == "readFile" || operation == "readTextFile") {
    auto bytes = read_bytes(p);
    if (!bytes) {
      return Outcome{Error{bytes.error()}};
    }
    if (operation == "readTextFile") {
      return Outcome{json(replace_invalid_utf8(bytes.value()))};
    }
    json out = json::array();
    for (const char c : bytes.value()) {
      out.push_back(static_cast<unsigned char>(c));
    }
    return Outcome{std::move(out)};
  }
  if (operation == "writeFile") {
    auto contents = contents_of(message);
    if (!contents) {
      return Outcome{Error{contents.error()}};
    }
    auto written = write_bytes(p, contents.value());
    if (!written) {
      return Outcome{Error{written.error()}};
    }
    return Outcome{json(nullptr)};
  }
  if (operation == "readDir") {
    return list_directory(p);
  }
  struct stat st {};
  return Outcome{json(::lstat(p.c_str(), &st) == 0)};
}

} // namespace tovanel::facilities
