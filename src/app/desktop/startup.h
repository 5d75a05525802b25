#pragma once
// The program's start: settings, database, ledger tables, then the balance list.

// Returns true when the balance list was opened.
bool Main();
