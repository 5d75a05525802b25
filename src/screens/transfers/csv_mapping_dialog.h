#pragma once
// The small dialogs of 振込入金: the column mapping of a bank's CSV layout,
// opened by the first file of a layout with its first lines shown, and a
// patient's remembered payer names, each removable.

#include <QList>
#include <QStringList>
#include <cstdint>
#include <optional>

#include "ledger/transfers/transfer_csv.h"

class Db;
class QWidget;

// The office's mapping for the layout of `rows`; nothing when cancelled.
std::optional<TransferCsvMapping> AskCsvMapping(QWidget* parent, const QList<QStringList>& rows);

// Shows the patient's remembered payer names; 削除 forgets the selected one.
void EditRememberedPayerNames(QWidget* parent, Db& db, std::int32_t patientId);
