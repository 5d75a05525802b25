#pragma once
// hoseikyu --transfers FILE --month YYYY-MM [--store-remembered]: the
// bank's transfers of a file (全銀協 01 or 03, or a bank's CSV whose columns
// the office set on the screen) matched to patients, printed one line a
// transfer, tab-separated: line, date, amount, payer, patient code, reason,
// what the patient owes.  Stores nothing, unless --store-remembered: then
// the transfers matched by a remembered payer name whose amount is what the
// patient owes are stored as 振込入金 does, and the others are listed as not
// stored.

extern const char kTransfersUsage[];

// Exit status 0 read (and with --store-remembered, every transfer stored or
// stored before); 1 some left for the screen; 2 an error, nothing stored.
int RunTransfersCommand(int argc, char** argv);
