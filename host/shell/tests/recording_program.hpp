#pragma once
// For tests that start programs: `recorder`, a shell script that writes its
// arguments, one a line, to a file, which appears whole once it is done.
#include <filesystem>
#include <string>

namespace tovanel::shell::fixtures {

class RecordingProgram {
public:
  /// Writes the program as `folder`/recorder; its record is `folder`/args.txt.
  explicit RecordingProgram(const std::filesystem::path& folder);

  const std::filesystem::path& program() const { return program_; }
  const std::filesystem::path& record() const { return record_; }

  /// The record, once the program has written it (up to 5 s), else "".
  std::string wait_for_record() const;

private:
  std::filesystem::path program_;
  std::filesystem::path record_;
};

} // namespace tovanel::shell::fixtures
