#pragma once
// The balance chain as SQL, shared by the carry-forward for many patients and
// the repair, so that both derive zenzan and kurikoshi by the same rule.

#include <QString>

// Common table expressions that follow a relation named `source` (to be
// defined by the caller first, in the same WITH) and end in one named
// `chain`: every column of `source` plus new_zenzan and new_kurikoshi.
//
// `source` holds, per patient, the rows to derive in month order:
// patient_id, claim_date, zenzan, seikyu, nyukin, kurikoshi (as they are to
// be read) and start_carry, the same on all rows of a patient: the balance
// carried into its first row (NULL: that row's zenzan, NULL, stays).
//
// For a row on the first of a month, new_zenzan is the balance carried out
// of the row before it (start_carry for the first row) and new_kurikoshi
// new_zenzan + seikyu - nyukin, NULL when an amount is NULL.  A row off a
// month's first day keeps its zenzan and kurikoshi.  The balance a row carries
// on is its kurikoshi, a NULL one counting as 0.
//
// Set-based: a NULL amount or a row off the first day restarts the chain
// from a known balance, so every row's balance is the restart's balance plus
// the running sum of seikyu - nyukin since, one window pass per step.
inline QString BalanceChainCtes() {
  return QStringLiteral(R"(,
chain_flags AS (
  SELECT s.*,
    CASE WHEN EXTRACT(DAY FROM s.claim_date) <> 1 OR s.seikyu IS NULL OR s.nyukin IS NULL
              OR (s.start_carry IS NULL
                  AND s.claim_date = MIN(s.claim_date) OVER (PARTITION BY s.patient_id))
         THEN 1 ELSE 0 END AS chain_restarts
  FROM source s),
chain_segments AS (
  SELECT f.*,
    SUM(f.chain_restarts) OVER (PARTITION BY f.patient_id ORDER BY f.claim_date) AS chain_segment,
    CASE WHEN f.chain_restarts = 1 THEN
      CASE WHEN EXTRACT(DAY FROM f.claim_date) <> 1 THEN COALESCE(f.kurikoshi, 0) ELSE 0 END
    END AS chain_restart_balance,
    CASE WHEN f.chain_restarts = 1 THEN 0 ELSE f.seikyu - f.nyukin END AS chain_change
  FROM chain_flags f),
chain_carries AS (
  SELECT g.*,
    COALESCE(MAX(g.chain_restart_balance) OVER (PARTITION BY g.patient_id, g.chain_segment),
             g.start_carry)
      + SUM(g.chain_change) OVER (PARTITION BY g.patient_id, g.chain_segment ORDER BY g.claim_date)
      AS chain_carry
  FROM chain_segments g),
chain_zenzan AS (
  SELECT c.*,
    CASE WHEN EXTRACT(DAY FROM c.claim_date) <> 1 THEN c.zenzan
         ELSE COALESCE(LAG(c.chain_carry) OVER (PARTITION BY c.patient_id ORDER BY c.claim_date),
                       c.start_carry)
    END AS new_zenzan
  FROM chain_carries c),
chain AS (
  SELECT z.*,
    CASE WHEN EXTRACT(DAY FROM z.claim_date) <> 1 THEN z.kurikoshi
         ELSE z.new_zenzan + z.seikyu - z.nyukin END AS new_kurikoshi
  FROM chain_zenzan z)
)");
}
