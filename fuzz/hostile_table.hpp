#pragma once
// Reads the hostile-input tables: one case a line, fields separated by a tab,
// "#" lines and empty lines skipped. Inside a field "\t", "\n", "\r", "\0",
// "\\" and "\xHH" stand for the bytes they name, so any text can be written.
#include <string>
#include <vector>

#include "host/common/result.hpp"

namespace tovanel::hostile {

struct TableRow {
  int line = 0;
  std::vector<std::string> fields;
};

Result<std::vector<TableRow>> read_table(const std::string& file);

/// The text of a field with its escapes turned into bytes; an unknown or cut
/// escape is an error.
Result<std::string> unescape(const std::string& field);

} // namespace tovanel::hostile
