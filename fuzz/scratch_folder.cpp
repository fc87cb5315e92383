#include "fuzz/scratch_folder.hpp"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <system_error>

namespace tovanel::hostile {
namespace fs = std::filesystem;

namespace {

void write(const fs::path& p, const std::string& text) {
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

std::string read(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

const std::set<std::string> kDataEntries = {"inside.txt",    "sub",          "link_in", "link_out",
                                            "file_link_out", "dangling_out", "loop"};
const std::set<std::string> kSubEntries = {"deeper.txt", "up", "escape"};

// Removes what a test or fuzz input added to `dir`, links not followed.
void remove_extra(const fs::path& dir, const std::set<std::string>& keep) {
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (!keep.contains(e.path().filename().string())) {
      fs::remove_all(e.path(), ec);
    }
  }
}

} // namespace

ScratchFolder::ScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "tovanel-hostile-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error("cannot create a scratch folder under " + pattern);
  }
  base_ = pattern;
  data_ = base_ / "a" / "b" / "data";
  fs::create_directories(data_ / "sub");
  fs::create_directories(base_ / "a" / "b" / "data2");
  fs::create_directories(base_ / "outside");
  write(base_ / "outside" / "secret.txt", "secret");
  write(base_ / "a" / "b" / "data2" / "secret.txt", "secret");
  fs::create_symlink("..", data_ / "sub" / "up");
  fs::create_symlink("../../../..", data_ / "sub" / "escape");
  fs::create_symlink("inside.txt", data_ / "link_in");
  fs::create_directory_symlink(base_ / "outside", data_ / "link_out");
  fs::create_symlink(base_ / "outside" / "secret.txt", data_ / "file_link_out");
  fs::create_symlink(base_ / "outside" / "planted.txt", data_ / "dangling_out");
  fs::create_symlink("loop", data_ / "loop");
  restore_data();
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  fs::remove_all(base_, ec);
}

void ScratchFolder::restore_data() const {
  // Writes can add entries and change the two files; links are never
  // written through, so they stay as they are.
  remove_extra(data_, kDataEntries);
  remove_extra(data_ / "sub", kSubEntries);
  write(data_ / "inside.txt", "inside");
  write(data_ / "sub" / "deeper.txt", "deeper");
}

std::map<std::string, std::string> ScratchFolder::outside_snapshot() const {
  std::map<std::string, std::string> out;
  std::error_code ec;
  fs::recursive_directory_iterator it(base_, fs::directory_options::none, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const fs::path& p = it->path();
    if (p == data_) {
      it.disable_recursion_pending();
      continue;
    }
    const auto status = it->symlink_status(ec);
    if (fs::is_symlink(status)) {
      out[p.string()] = "-> " + fs::read_symlink(p, ec).string();
    } else if (fs::is_directory(status)) {
      out[p.string()] = "<dir>";
    } else {
      out[p.string()] = read(p);
    }
  }
  if (ec) {
    out["<error>"] = ec.message();
  }
  return out;
}

} // namespace tovanel::hostile
