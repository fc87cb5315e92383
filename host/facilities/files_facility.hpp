#pragma once
// "Fs": files inside the application's local data folder only.
//   readFile {path} -> array of bytes      readTextFile {path} -> text
//   writeFile {path, contents: text or array of bytes} -> null
//   readDir {path} -> [{name, path, isDirectory, isFile, isSymlink}]
//   exists {path} -> boolean
// A relative path is taken inside the data folder. Copying, renaming,
// removing and creating folders are not open.
#include <filesystem>

#include "host/facilities/facility.hpp"

namespace tovanel::facilities {

class FilesFacility final : public Facility {
public:
  explicit FilesFacility(std::filesystem::path data_folder);
  std::optional<Outcome> call(std::string_view operation, const nlohmann::json& message) override;

private:
  std::filesystem::path data_folder_;
};

} // namespace tovanel::facilities
