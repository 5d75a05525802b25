// Which patient a debit result's customer number names, under both forms of
// the rule, and the duplicates that name nobody for sure.
#include <gtest/gtest.h>

#include <QString>

#include "ledger/debit_import/customer_match.h"

TEST(CustomerMatch, Table) {
  const struct {
    const char* number;
    const char* code;
    int lastCharacters;  // 0: without blanks and leading zeros
    bool names;
  } cases[] = {
      // Without blanks and leading zeros, on both sides.
      {"00000000000000000012", "0012", 0, true},
      {"00000000000000000012", "12", 0, true},
      {"00000000000000000012", "012 ", 0, true},
      {"12                  ", "0012", 0, true},
      {"          0000000012", "12", 0, true},
      {"00000000000000000120", "12", 0, false},
      {"00000000000000001200", "0012", 0, false},
      {"00000000000000000012", "0013", 0, false},
      {"0000000000 000000012", "12", 0, true},       // a blank inside
      {"00000000000000000012", "00１2", 0, false},    // a full-width digit is another character
      {"00000000000000000000", "0", 0, true},         // zero stays a number
      {"00000000000000000000", "000", 0, true},
      {"00000000000000000000", "", 0, false},         // an empty code names nobody
      {"00000000000000000007", "A7", 0, false},
      // The last N characters as they stand.
      {"00000000000000000012", "0012", 4, true},
      {"00000000000000000012", "12", 4, false},
      {"00000000000000000012", "000012", 6, true},
      {"00000000000000000012", "0012", 6, false},
      {"99990000000000000012", "0012", 4, true},      // what stands before does not count
      {"00000000000000000012", "00000000000000000012", 20, true},
      {"000000000000000012  ", "0012", 4, false},    // blanks are characters here
      {"000000000000000012  ", "12  ", 4, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CustomerNumberNames(QString::fromUtf8(c.number), QString::fromUtf8(c.code),
                                  CustomerNumberRule{c.lastCharacters}),
              c.names)
        << "number \"" << c.number << "\", code \"" << c.code << "\", last " << c.lastCharacters;
  }
}

// The lookup over every patient gives what the rule gives for each pair: one
// patient, nobody, or every patient whose code the number names.
TEST(CustomerMatch, TheLookupFindsEveryPatientTheNumberNames) {
  CustomerMatcher matcher(CustomerNumberRule{});
  matcher.addPatient(1, "0012");
  matcher.addPatient(2, "0345");
  matcher.addPatient(3, "345");  // the same number once the zeros are gone
  matcher.addPatient(4, "");
  EXPECT_EQ(matcher.patientsNamedBy("00000000000000000012"), QList<std::int32_t>({1}));
  EXPECT_EQ(matcher.patientsNamedBy("00000000000000000345"), QList<std::int32_t>({2, 3}));
  EXPECT_EQ(matcher.patientsNamedBy("00000000000000000099"), QList<std::int32_t>());
  EXPECT_EQ(matcher.patientsNamedBy("                    "), QList<std::int32_t>());

  CustomerMatcher lastFour(CustomerNumberRule{4});
  lastFour.addPatient(2, "0345");
  lastFour.addPatient(3, "345");
  EXPECT_EQ(lastFour.patientsNamedBy("00000000000000000345"), QList<std::int32_t>({2}));
}
