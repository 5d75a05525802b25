#pragma once
// hoseikyu --yearly-receipts YYYY --out FILE.pdf [--codes C1,C2,...]

extern const char kYearlyReceiptsUsage[];

// Exit status 0 when the file was written; 2 on any error (the reason on
// standard error, no file).
int RunYearlyReceiptsCommand(int argc, char** argv);
