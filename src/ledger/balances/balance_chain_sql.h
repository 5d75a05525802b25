#pragma once
// The step of the balance chain as PSQL, shared by the carry-forward for
// many patients and the repair, so that both derive zenzan and kurikoshi by
// the same rule.
//
// Before the step, chain_carry holds the balance carried into the row
// (NULL only for a patient's earliest row whose opening balance is NULL),
// chain_date its date and chain_zenzan .. chain_kurikoshi its amounts as
// they are to be read.  A row on the first of a month gets chain_carry as
// new_zenzan and new_zenzan + seikyu - nyukin as new_kurikoshi (NULL when an
// operand is NULL); a row off a month's first day keeps its zenzan and
// kurikoshi.  The step then carries the row's new_kurikoshi on, a NULL one
// as 0.

#include <QString>

inline QString BalanceChainDeclarations() {
  return QStringLiteral(R"(DECLARE chain_carry NUMERIC(18,4);
DECLARE chain_date DATE;
DECLARE chain_zenzan NUMERIC(18,4);
DECLARE chain_seikyu NUMERIC(18,4);
DECLARE chain_nyukin NUMERIC(18,4);
DECLARE chain_kurikoshi NUMERIC(18,4);
DECLARE new_zenzan NUMERIC(18,4);
DECLARE new_kurikoshi NUMERIC(18,4);
)");
}

inline QString BalanceChainStep() {
  return QStringLiteral(R"(    IF (EXTRACT(DAY FROM chain_date) = 1) THEN
    BEGIN
      new_zenzan = chain_carry;
      new_kurikoshi = chain_carry + chain_seikyu - chain_nyukin;
    END
    ELSE
    BEGIN
      new_zenzan = chain_zenzan;
      new_kurikoshi = chain_kurikoshi;
    END
    chain_carry = COALESCE(new_kurikoshi, 0);
)");
}
