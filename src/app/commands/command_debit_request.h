#pragma once
// hoseikyu --debit-request YYYY-MM --out FILE [--date YYYY-MM-DD] [--again]:
// the month's 口座振替依頼データ for the bank, written and logged with no
// window (ledger/debit_request).  A debit date past, or a month requested
// before without --again, is refused; one closer than the bank's lead is
// warned about.

extern const char kDebitRequestUsage[];

// Exit status 0 written; 1 written with patients left out (listed on
// standard error); 2 an error or a refusal, nothing written.
int RunDebitRequestCommand(int argc, char** argv);
