/*
 * Runs two modal dialogs, each built on the stack inside one function and gone when that function
 * returns. The first turns combo box choices into a column mapping: the first CSV row supplies the
 * choices, known heading words preselect some of them, and OK closes the dialog only once the
 * mapping reports no problem. Storing the mapping is left to the caller. The second works straight
 * on the database, so each removal takes effect at once and closing has nothing left to save.
 */
#include "screens/transfers/csv_mapping_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ledger/transfers/transfer_store.h"
#include "platform/platform.h"
#include "screens/common/layout_units.h"

namespace {

constexpr int kShownLines = 6;

// Each entry carries its zero-based column as item data while its text counts from one: the third
// heading 入金 reads "3: 入金" and carries 2. The entry for no column carries -1, the value the
// mapping uses for an unset column.
QComboBox* columnBox(QWidget* parent, const QStringList& heading, const char* name) {
  auto* box = new QComboBox(parent);
  box->setObjectName(name);
  box->addItem("（なし）", -1);
  for (int i = 0; i < heading.size(); ++i) box->addItem(QString("%1: %2").arg(i + 1).arg(heading[i]), i);
  return box;
}

// Preselects the column whose heading holds one of the words.
void guessColumn(QComboBox* box, const QStringList& heading, const QStringList& words) {
  // Columns are the outer loop, so the leftmost matching column wins whatever the order of the
  // words. Without a match the box stays on （なし）.
  for (int i = 0; i < heading.size(); ++i)
    for (const QString& word : words)
      if (heading[i].contains(word)) {
        // One further than the column, because （なし） takes index 0.
        box->setCurrentIndex(i + 1);
        return;
      }
}

}  // namespace

std::optional<TransferCsvMapping> AskCsvMapping(QWidget* parent, const QList<QStringList>& rows) {
  // With no rows, value(0) gives an empty list, and the boxes then offer only （なし）.
  const QStringList heading = rows.value(0);
  QDialog dialog(parent);
  dialog.setWindowTitle("CSVの列の設定");
  UseScreenFont(&dialog);
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(new QLabel("この形式のCSVは初めてです。どの列が何かを指定してください（銀行ごとに一度だけ）。"));
  auto* sample = new QPlainTextEdit(&dialog);
  sample->setObjectName("sampleLines");
  sample->setReadOnly(true);
  QStringList lines;
  for (const QStringList& row : rows.mid(0, kShownLines)) lines << row.join(",");
  sample->setPlainText(lines.join('\n'));
  sample->setAccessibleName("ファイルの最初の行");
  layout->addWidget(sample);
  auto* form = new QFormLayout;
  auto* bank = new QLineEdit(&dialog);
  bank->setObjectName("bankCodeField");
  auto* account = new QLineEdit(&dialog);
  account->setObjectName("accountNumberField");
  auto* headingLines = new QSpinBox(&dialog);
  headingLines->setObjectName("headingLinesField");
  headingLines->setRange(0, 20);
  headingLines->setValue(1);
  QComboBox* date = columnBox(&dialog, heading, "dateColumn");
  QComboBox* deposit = columnBox(&dialog, heading, "depositColumn");
  QComboBox* withdrawal = columnBox(&dialog, heading, "withdrawalColumn");
  QComboBox* signedAmount = columnBox(&dialog, heading, "signedColumn");
  QComboBox* payer = columnBox(&dialog, heading, "payerColumn");
  // The signed column gets no guess: choosing one switches the deposit column off, so that must be
  // the user's own choice.
  guessColumn(date, heading, {"日付", "取引日", "勘定日"});
  guessColumn(deposit, heading, {"入金", "お預入れ", "預入"});
  guessColumn(withdrawal, heading, {"出金", "お引出し", "引出"});
  guessColumn(payer, heading, {"摘要", "お取り扱い内容", "入出金内容", "内容"});
  form->addRow("銀行コード(&B)", bank);
  form->addRow("口座番号(&A)", account);
  form->addRow("見出しの行数(&H)", headingLines);
  form->addRow("日付の列(&D)", date);
  form->addRow("入金の列(&P)", deposit);
  form->addRow("出金の列(&W)", withdrawal);
  form->addRow("入出金の列（1列のとき）(&S)", signedAmount);
  form->addRow("振込依頼人の列(&N)", payer);
  layout->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  layout->addWidget(buttons);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  TransferCsvMapping mapping;
  // Captures by reference hold because the handler can run only inside exec() below, while the
  // widgets and the mapping still exist.
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    // The key comes from the same rows the caller looked up, so the mapping carries the key of
    // this layout.
    mapping.layoutKey = CsvLayoutKey(rows);
    mapping.bankCode = bank->text().trimmed();
    mapping.accountNumber = account->text().trimmed();
    mapping.headingLines = headingLines->value();
    mapping.dateColumn = date->currentData().toInt();
    // A signed column overrules the deposit column. With deposit 1 and signed 3 chosen, the
    // mapping gets deposit -1 and signed 3.
    mapping.depositColumn = signedAmount->currentData().toInt() >= 0 ? -1 : deposit->currentData().toInt();
    mapping.withdrawalColumn = withdrawal->currentData().toInt();
    mapping.signedColumn = signedAmount->currentData().toInt();
    mapping.payerColumn = payer->currentData().toInt();
    if (const QString problem = mapping.problem(); !problem.isEmpty()) {
      ShowMessage(MsgIcon::Warning, MsgButtons::Ok, problem, &dialog);
      // Returning without accept() keeps the dialog open with the entries intact for correction.
      return;
    }
    dialog.accept();
  });
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return mapping;
}

void EditRememberedPayerNames(QWidget* parent, Db& db, std::int32_t patientId) {
  QDialog dialog(parent);
  dialog.setWindowTitle("振込名義");
  UseScreenFont(&dialog);
  auto* layout = new QVBoxLayout(&dialog);
  auto* label = new QLabel("登録済の振込名義(&L)", &dialog);
  auto* names = new QListWidget(&dialog);
  names->setObjectName("payerNames");
  // The names are read once; afterwards the remove handler keeps the list in step with the
  // database itself.
  names->addItems(RememberedPayerNames(db, patientId));
  label->setBuddy(names);
  auto* remove = new QPushButton("削除(&D)", &dialog);
  remove->setObjectName("removeButton");
  auto* close = new QPushButton("閉じる(&C)", &dialog);
  layout->addWidget(label);
  layout->addWidget(names);
  layout->addWidget(remove);
  layout->addWidget(close);
  QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::accept);
  QObject::connect(remove, &QPushButton::clicked, &dialog, [&] {
    QListWidgetItem* item = names->currentItem();
    if (!item) return;
    // The name's text is what identifies it in the database, so it is used before the item is
    // deleted. Deleting a QListWidgetItem also takes it out of its list.
    ForgetPayerName(db, patientId, item->text());
    delete item;
  });
  dialog.exec();
}
