/*
 * Turns a table file into rows of byte strings for the tests. read_table splits each line at its
 * real tabs and only then passes every piece to unescape, so an escaped tab stays inside its
 * field. The first bad escape gives up the whole table, with the file and line number put before
 * the error.
 */
#include "fuzz/hostile_table.hpp"

#include <fstream>

namespace tovanel::hostile {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

} // namespace

Result<std::string> unescape(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      out += field[i];
      continue;
    }
    if (++i == field.size()) {
      return Error{"escape cut short in `" + field + "`"};
    }
    switch (field[i]) {
    case 't':
      out += '\t';
      break;
    case 'n':
      out += '\n';
      break;
    case 'r':
      out += '\r';
      break;
    case '0':
      out += '\0';
      break;
    case '\\':
      out += '\\';
      break;
    case 'x': {
      // A missing digit counts as -1, like a wrong one, so the field is not read past its end. For
      // `\x41` the digits 4 and 1 give 4 * 16 + 1 = 65, the letter A.
      const int hi = i + 1 < field.size() ? hex_digit(field[i + 1]) : -1;
      const int lo = i + 2 < field.size() ? hex_digit(field[i + 2]) : -1;
      if (hi < 0 || lo < 0) {
        return Error{"bad \\x escape in `" + field + "`"};
      }
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
      break;
    }
    default:
      return Error{"unknown escape \\" + std::string(1, field[i]) + " in `" + field + "`"};
    }
  }
  return out;
}

Result<std::vector<TableRow>> read_table(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return Error{"cannot read " + file};
  }
  std::vector<TableRow> rows;
  std::string line;
  // Skipped lines are counted too, so the number is the line's place in the file.
  for (int number = 1; std::getline(in, line); ++number) {
    if (line.empty() || line.front() == '#') {
      continue;
    }
    TableRow row{number, {}};
    std::size_t start = 0;
    for (;;) {
      const std::size_t tab = line.find('\t', start);
      // With no further tab the length is npos, which takes the rest of the line. Two tabs in a
      // row give an empty field.
      auto field = unescape(line.substr(start, tab == std::string::npos ? tab : tab - start));
      if (!field) {
        return Error{file + ":" + std::to_string(number) + ": " + field.error()};
      }
      row.fields.push_back(std::move(field.value()));
      if (tab == std::string::npos) {
        break;
      }
      start = tab + 1;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

} // namespace tovanel::hostile
