#pragma once
// hoseikyu --history, --close and --reopen: the change history as
// tab-separated lines, and closing and reopening billing months, without a
// window (see ledger/history/change_history.h, ledger/closing/ledger_close.h).

// Exit status: 0 done, 1 the database could not be read or the month could
// not be closed or reopened (the reason on standard error), 2 arguments
// that make no sense.
int RunHistoryCommand(int argc, char** argv);
int RunCloseCommand(int argc, char** argv);
int RunReopenCommand(int argc, char** argv);

inline constexpr char kHistoryUsage[] =
    "  --history [--codes CODE,CODE,...] [--from YYYY-MM-DD] [--to YYYY-MM-DD]\n"
    "      請求と入金の変更履歴と締め・締め解除を、古い順に1件1行 (日時、操作、操作の対象、\n"
    "      OSユーザー、端末、利用者コード、請求月 yyyy-mm、内容をタブ区切り) で表示します。\n"
    "      --codes  利用者コードで利用者を選びます (既定: すべての利用者と締め)\n"
    "      --from, --to  変更した日で選びます (その日を含む)\n"
    "      終了コード: 0 表示した、1 読めなかった、2 引数の誤り。\n";
inline constexpr char kCloseUsage[] =
    "  --close YYYY-MM\n"
    "      その月までの請求月を締めます。締めた月の請求・入金・残高は変更できなくなります。\n"
    "      終了コード: 0 締めた、1 締められなかった (理由を表示)、2 引数の誤り。\n";
inline constexpr char kReopenUsage[] =
    "  --reopen YYYY-MM --reason 理由\n"
    "      最後に締めた月の締めを解除します。理由は変更履歴に残ります。\n"
    "      終了コード: 0 解除した、1 解除できなかった (理由を表示)、2 引数の誤り。\n";
