#pragma once
// A throwaway folder tree for trying to leave the Files facility's data folder.
//
//   base/a/b/data          the data folder (deep, so "../../.." stays in base)
//     inside.txt           "inside"
//     sub/deeper.txt       "deeper"
//     sub/up      -> ..            (a link back to the data folder)
//     sub/escape  -> ../../../..   (a link up to base)
//     link_in     -> inside.txt
//     link_out    -> base/outside  (a folder link out)
//     file_link_out -> base/outside/secret.txt
//     dangling_out  -> base/outside/planted.txt (does not exist)
//     loop        -> loop
//   base/a/b/data2/secret.txt  a sibling whose name starts like the data folder's
//   base/outside/secret.txt
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace tovanel::hostile {

class ScratchFolder {
public:
  /// Creates the tree under a fresh folder in the system's temporary folder.
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& base() const { return base_; }
  const std::filesystem::path& data() const { return data_; }

  /// Every entry of the tree outside the data folder, links not followed,
  /// with its content (files), target (links) or "<dir>".
  std::map<std::string, std::string> outside_snapshot() const;

  /// True while nothing outside the data folder has been written, added or
  /// removed since the tree was made: a few lstat calls, where a change
  /// always shows, so outside_snapshot is needed only when this says false.
  bool outside_untouched() const;

  /// Puts the data folder back as created: extra entries removed, the
  /// fixture files rewritten. Only what has changed is touched.
  void restore_data() const;

private:
  std::filesystem::path base_;
  std::filesystem::path data_;
  std::vector<std::filesystem::path> outside_; // every entry outside the data folder
};

} // namespace tovanel::hostile
