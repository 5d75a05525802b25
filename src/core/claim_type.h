#pragma once
// The kinds of billed amount (seikyu.claim_type): the import writes care
// (介護) and self-paid (自費) amounts; any other kind was entered by hand,
// and the billing detail editor stores its rows as kClaimTypeByHand.

#include <cstdint>

inline constexpr std::int32_t kClaimTypeCare = 1;
inline constexpr std::int32_t kClaimTypeSelfPay = 2;
inline constexpr std::int32_t kClaimTypeByHand = 100;
