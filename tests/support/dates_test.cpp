// Packed dates and times, and their texts.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "support/dates.h"
#include "tests/common/table.h"

using testing_support::for_each_row;

namespace {

// Checks packed DOS dates and times against their texts, first from fixed values and then from the
// clock that DOS_CLOCK sets.
TEST(Dates, PackedTexts) {
  struct row {
    uint16_t input;
    std::string date_text;
  };
  // The year counts from 1980 and shows two digits: 20 is 2000, 127 is 2107. Months 0 and 13 leave
  // the name empty.
  const row rows[] = {
      {(15 << 9) | (3 << 5) | 5, "05-MAR-95"},
      {(20 << 9) | (1 << 5) | 1, "01-JAN-00"},
      {(14 << 9) | (0 << 5) | 9, "09--94"},
      {(14 << 9) | (13 << 5) | 9, "09--94"},
      {(127 << 9) | (12 << 5) | 31, "31-DEC-07"},
  };
  for_each_row(rows, [](const row& r) { EXPECT_EQ(std::string(packed_date_text(r.input)), r.date_text); });
  // Seconds are stored halved, so 4 reads as 08.
  EXPECT_STREQ(packed_time_text((13 << 11) | (7 << 5) | 4), "13:07:08");
  EXPECT_STREQ(packed_time_text(0), "00:00:00");
}

TEST(Dates, CurrentDateAndTimeComeFromDos) {
  setenv("DOS_CLOCK", "1995-03-05 13:07:09", 1);
  EXPECT_STREQ(packed_date_text(current_packed_date()), "05-MAR-95");
  EXPECT_EQ(current_packed_time(), (13 << 11) | (7 << 5) | 4);  // the odd second rounds down
  unsetenv("DOS_CLOCK");
}

}  // namespace
