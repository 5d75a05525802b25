#pragma once
// The kinds of billed amount (seikyu.claim_type), the one list every reader
// and writer of the column uses.  The billing import writes care (介護) and
// self-paid (自費) amounts; the billing detail screen writes the rows typed
// into it by hand.  A row of any other kind still counts as billed.

#include <array>
#include <cstdint>

inline constexpr std::int32_t kClaimTypeCare = 1;
inline constexpr std::int32_t kClaimTypeSelfPay = 2;
inline constexpr std::int32_t kClaimTypeByHand = 100;

// The kinds the billing import writes, in the order it writes them: a list
// row's care amount (its SEIKYU) and its self-paid amount (its JIHI).
inline constexpr std::array<std::int32_t, 2> kImportedClaimTypes = {kClaimTypeCare,
                                                                    kClaimTypeSelfPay};
