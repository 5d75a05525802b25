#pragma once
// hoseikyu --check and hoseikyu --repair --backup DIR [--yes]: the ledger's
// consistency check and repair without a window (see ledger/check/ledger_check.h
// and ledger/check/ledger_repair.h).

// Exit status: 0 no break (or, for --repair, none left but rows off a
// month's first day), 1 breaks found (or left), 2 an error (message on
// standard error).
int RunCheckCommand(int argc, char** argv);
int RunRepairCommand(int argc, char** argv);

inline constexpr char kCheckUsage[] =
    "  --check\n"
    "      帳簿を点検し、食い違いを1件1行 (利用者コード、請求月 yyyy-mm、規則番号、\n"
    "      記録値、正しい値をタブ区切り) で表示し、最後に件数を表示します。\n"
    "      終了コード: 0 食い違いなし、1 食い違いあり、2 エラー。\n";
inline constexpr char kRepairUsage[] =
    "  --repair --backup フォルダ [--yes]\n"
    "      残高 (zandaka) を請求 (seikyu) と入金 (nyukin) から作り直します。\n"
    "      変える行の元の値を先にフォルダへ CSV で書き出します。--yes がなければ\n"
    "      変える行を表示するだけで何も書きません。\n"
    "      終了コード: 0 修復後に食い違いなし、1 食い違いが残る (または --yes なしで\n"
    "      変える行がある)、2 エラー (何も変わっていません)。\n";
