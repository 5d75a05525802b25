#pragma once
// A bank's 入出金取引明細 (全銀協 03) for the demo: the month's transfers of
// the patients who pay at the counter or by transfer, so that 振込入金 has
// real transfers to match.  Each pays the month's bill under the kana of
// their name; every sixth under a family member's name (which the office
// assigns by hand), and a few lines are no transfer (cash, a debit out).

#include <QByteArray>
#include <QDate>

class Db;

// The file's bytes, records followed by CR LF, dated up to `today`.
QByteArray DemoTransferFile(Db& db, const QDate& month, const QDate& today);
