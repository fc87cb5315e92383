// Any text as the path of a Files call, against the scratch tree with its
// links leading out. The scope check must not crash; what it admits must lie
// inside the data folder (checked afresh with the kernel's own resolution of
// the parent folder); and a write through the facility must never change
// anything outside it.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/common/json.hpp"

#include "fuzz/scratch_folder.hpp"
#include "host/facilities/files_facility.hpp"
#include "host/facilities/scoped_path.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tovanel;

[[noreturn]] void fail(const std::string& what, std::string_view input) {
  std::fprintf(stderr, "%s\npath: %.*s\n", what.c_str(), static_cast<int>(input.size()),
               input.data());
  std::abort();
}

bool below(const fs::path& root, const fs::path& p) {
  const std::string r = root.string() + "/";
  return p.string().starts_with(r) || p == root;
}

struct Sandbox {
  hostile::ScratchFolder folder;
  fs::path real_data = fs::canonical(folder.data());
  std::map<std::string, std::string> outside = folder.outside_snapshot();
  facilities::FilesFacility files{folder.data()};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Sandbox sandbox;
  const std::string_view path(reinterpret_cast<const char*>(data), size);

  for (auto use : {facilities::ScopeUse::Entry, facilities::ScopeUse::EntryOrRoot}) {
    const auto resolved = facilities::resolve_in_scope(sandbox.folder.data(), path, use);
    if (!resolved) {
      continue;
    }
    const fs::path& p = resolved.value().path;
    if (!below(sandbox.real_data, p) ||
        (use == facilities::ScopeUse::Entry && p == sandbox.real_data)) {
      fail("admitted outside the scope: " + p.string(), path);
    }
    // The folder that holds the entry, as the kernel resolves it, must be inside too.
    std::error_code ec;
    const fs::path parent = fs::canonical(p.parent_path(), ec);
    if (!ec && p != sandbox.real_data && !below(sandbox.real_data, parent)) {
      fail("admitted an entry whose folder is outside: " + parent.string(), path);
    }
  }

  // The facility's own calls take the path from JSON, which holds only UTF-8.
  tovanel::Json message = {{"path", std::string(path)}, {"contents", "planted"}};
  (void)sandbox.files.answer("writeFile", message);
  (void)sandbox.files.answer("readTextFile", message);
  (void)sandbox.files.answer("exists", message);
  // The times show any change at once; the contents are compared only then.
  if (!sandbox.folder.outside_untouched() && sandbox.folder.outside_snapshot() != sandbox.outside) {
    fail("a write changed something outside the data folder", path);
  }
  sandbox.folder.restore_data();
  return 0;
}
