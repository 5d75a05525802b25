#pragma once
// Creation of the ledger tables on the first start against a database.

// True when the database opens and the ledger tables are there (already, or
// created now).
bool EnsureTables();

// Asks the user, then runs the drop and the create script with isql.  True
// when both ran and the tables now exist.
bool CreateTables();
