#pragma once
// How a window program ends when it cannot run: one line on the standard error
// stream, no dialog (a windowed program shows none), and a non-zero exit.
#include <iostream>
#include <string>

namespace tovanel::app {

inline int fail_running(const std::string& error) {
  std::cerr << "error while running application: " << error << std::endl;
  return 1;
}

} // namespace tovanel::app
