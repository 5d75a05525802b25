#pragma once
// hoseikyu --accounts-import FILE.csv / --accounts-export FILE.csv: the
// patients' bank accounts from and to a CSV file (ledger/accounts).

extern const char kAccountsImportUsage[];
extern const char kAccountsExportUsage[];

// Exit status 0 done; 1 lines refused (each on standard error), nothing
// stored; 2 any other error (arguments, file, database).
int RunAccountsImportCommand(int argc, char** argv);
// Exit status 0 written; 2 an error.
int RunAccountsExportCommand(int argc, char** argv);
