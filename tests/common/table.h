// One table-driven test helper: every row is checked, and a failing row
// reports its own input beside the failure.
#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <sstream>
#include <string>

namespace testing_support {

template <typename Row>
concept has_input = requires(const Row& row, std::ostream& out) { out << row.input; };

template <typename Row>
std::string describe_row(const Row& row, std::size_t index) {
  std::ostringstream text;
  text << "row " << index;
  if constexpr (has_input<Row>) {
    text << ", input: " << ::testing::PrintToString(row.input);
  }
  return text.str();
}

// Calls check(row) for each row of the table, with the row's input traced.
template <typename Table, typename Check>
void for_each_row(const Table& table, Check check) {
  std::size_t index = 0;
  for (const auto& row : table) {
    SCOPED_TRACE(describe_row(row, index));
    check(row);
    ++index;
  }
}

}  // namespace testing_support
