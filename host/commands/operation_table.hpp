#pragma once
// A module's operations: one row per operation the module answers, its name
// on the command channel beside the handler that answers it. The table is the
// module's dispatch (table_facility.hpp), held at compile time to the
// configuration's list of the module's open operations (names_exactly).
#include <array>
#include <cstddef>
#include <span>
#include <string_view>

namespace tovanel::commands {

template <class Handler> struct Operation {
  std::string_view name;
  Handler handler;
};

/// The handler of `name`, or nullptr when the table has no such row.
template <class Handler>
const Handler* find_operation(std::span<const Operation<Handler>> table, std::string_view name) {
  for (const Operation<Handler>& row : table) {
    if (row.name == name) {
      return &row.handler;
    }
  }
  return nullptr;
}

/// Whether the table names exactly `names`, each once, in any order: lets a
/// module check at compile time that it answers what the configuration opens.
template <class Handler, std::size_t N>
constexpr bool names_exactly(const std::array<Operation<Handler>, N>& table,
                             std::span<const std::string_view> names) {
  if (names.size() != N) {
    return false;
  }
  for (std::size_t i = 0; i < N; ++i) {
    std::size_t found = 0;
    for (std::string_view name : names) {
      found += name == table[i].name ? 1 : 0;
    }
    for (std::size_t j = 0; j < i; ++j) {
      found += table[j].name == table[i].name ? 1 : 0; // a name listed twice
    }
    if (found != 1) {
      return false;
    }
  }
  return true;
}

} // namespace tovanel::commands
