#pragma once
// The program's own tables beyond the ledger's three, added to a database
// that lacks them.  Run at every start, after the ledger tables are known to
// be there: a database made by an earlier version gains the newer tables,
// and nothing that is there already, the billing product's tables above
// all, is touched.

class Db;

// Creates each of the program's tables that the catalogue does not list.  A
// table that another workstation created meanwhile counts as there.  Throws
// DbError when the catalogue cannot be read or a table cannot be made.
void AddMissingProgramTables(Db& db);
