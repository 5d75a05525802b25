#pragma once
// The step of the balance chain as PSQL (chain_step.sql), shared by every
// block that derives zenzan and kurikoshi, so that all of them follow the
// same rule: the month row writer, the carry-forward of one patient and of
// many, the check and the repair.  What the step reads and leaves is said in
// chain_step.sql.

#include <QString>

// The DECLAREs of the variables the step uses.
QString BalanceChainDeclarations();

// The step itself, statements for a PSQL body.
QString BalanceChainStep();
