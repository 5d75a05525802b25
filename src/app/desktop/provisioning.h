#pragma once
// Creation of the ledger tables on the first start against a database.

#include <QStringList>

// True when the database opens and the ledger tables are there (already, or
// created now).  A catalogue that cannot be read is a failed start, never a
// reason to create the tables.
bool EnsureTables();

// When every ledger table there is empty, asks the user, then runs the drop
// and the create script with isql.  True when both ran and the tables now
// exist.  A table that holds rows stops it with a message naming the table.
bool CreateTables();

