#pragma once
// A journal written in the layout of the office's accounting software, as
// the bytes of its import file: CP932, CR LF after every line, a field
// holding a comma, a double quote or a line end in double quotes.
//   弥生会計: no header, 25 fields; a one-line entry is 2000, a longer one
//     2110 (first line), 2100 (middle), 2101 (last) with タイプ 3 (振替伝票).
//   freee: a header line of 32 columns; the lines of an entry share its
//     日付 and 伝票番号 (1, 2, 3 …).
//   マネーフォワード: the 27-column header; the lines of an entry share its
//     取引No (1, 2, 3 …) and 取引日.

#include <QByteArray>
#include <QStringList>

#include "ledger/journal/journal.h"
#include "ledger/journal/journal_settings.h"

// The file's lines, before encoding, without line ends.
QStringList JournalFileLines(const Journal& journal, JournalProduct product);

// The file's bytes.  Throws InputError naming a character CP932 cannot hold
// and the line it stands in.
QByteArray JournalFileBytes(const Journal& journal, JournalProduct product);

// The text cut to at most `bytes` bytes of CP932 (a full-width character
// counts two), at a character's edge: 弥生会計's 摘要 takes 64.
QString CutToCp932Bytes(const QString& text, int bytes);
