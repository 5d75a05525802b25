#pragma once
// The program's own tables beyond the ledger's three, and its indexes on the
// ledger tables, added to a database that lacks them.  Run at every start,
// after the ledger tables are known to be there: a database made by an
// earlier version gains the newer tables and indexes, and nothing that is
// there already, the billing product's tables above all, is touched.

class Db;

// 1 for a row whose KINGAKU is below zero, else 0: the key of the program's
// indexes on SEIKYU and NYUKIN.  A query finds those rows through the index
// with "<this> = 1", written exactly so.
inline constexpr char kBelowZeroFlag[] = "IIF(KINGAKU < 0, 1, 0)";

// Creates each of the program's tables that the catalogue does not list.  A
// table that another workstation created meanwhile counts as there.  Throws
// DbError when the catalogue cannot be read or a table cannot be made.  Then
// creates each missing index, unless another workstation has a write to
// its table open: that one is left for the next start.
void AddMissingProgramTables(Db& db);
