#pragma once
// hoseikyu --debit-request YYYY-MM --out FILE [--date YYYY-MM-DD]: the
// month's 口座振替依頼データ for the bank, written and logged with no window
// (ledger/debit_request).

extern const char kDebitRequestUsage[];

// Exit status 0 written; 1 written with patients left out (listed on
// standard error); 2 an error, nothing written.
int RunDebitRequestCommand(int argc, char** argv);
