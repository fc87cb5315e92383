#include "host/shell/tests/recording_program.hpp"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace tovanel::shell::fixtures {

namespace fs = std::filesystem;

RecordingProgram::RecordingProgram(const fs::path& folder)
    : program_(folder / "recorder"), record_(folder / "args.txt") {
  fs::create_directories(folder);
  std::ofstream(program_) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record_.string()
                          << ".tmp' && mv '" << record_.string() << ".tmp' '" << record_.string()
                          << "'\n";
  fs::permissions(program_, fs::perms::owner_all);
}

std::string RecordingProgram::wait_for_record() const {
  for (int i = 0; i < 200 && !fs::exists(record_); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  std::ifstream in(record_);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

} // namespace tovanel::shell::fixtures
