#pragma once
// hoseikyu --journal YYYY-MM[..YYYY-MM] --out FILE [--product yayoi|freee|mf]:
// the period's sales and receipts written as the accounting product's
// import file and logged, with no window (ledger/journal).

extern const char kJournalUsage[];

// Exit status 0 written (a period exported before is warned about on
// standard error); 2 an error, the reason on standard error and no file.
int RunJournalCommand(int argc, char** argv);
