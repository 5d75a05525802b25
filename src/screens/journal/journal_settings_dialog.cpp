/*
 * Loads the journal settings from the database into a form and writes the edited values back. The
 * constructor builds the controls first, then hands the stored settings, or the defaults when
 * reading fails, to showSettings. A change of product passes through onProductChanged, which
 * rewrites the tax category boxes. Saving gathers the controls with fieldSettings, checks the
 * result and stores it; a failed check or write leaves the dialog open. showSettings and
 * fieldSettings mirror each other, so a setting added to one must be added to the other.
 */
#include "screens/journal/journal_settings_dialog.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "db/database.h"
#include "ledger/journal/journal_settings.h"
#include "platform/platform.h"
#include "screens/common/save_cancel_row.h"

namespace {

// A combo box with nothing selected reports -1, which max turns into 0, the first product. The
// index must stay below the number of products, as the positions in productBox_ do.
JournalProduct productAt(int index) { return kAllJournalProducts[std::max(0, index)]; }

// Replaces the three suggestions by those of the product and keeps what the box showed. clear()
// empties the text of an editable box and the first item added becomes current, so the text is
// saved before and put back after. A text that matches no item survives, because the box is
// editable.
void fillTaxItems(QComboBox* box, JournalProduct product) {
  const QString text = box->currentText();
  box->clear();
  box->addItems({NonTaxableSalesCategory(product), TaxableSalesCategory(product),
                 OutOfScopeCategory(product)});
  box->setCurrentText(text);
}

QComboBox* choiceBox(QWidget* parent, const QStringList& items, const QString& name) {
  auto* box = new QComboBox(parent);
  box->addItems(items);
  box->setAccessibleName(name);
  // The drop-down list is a widget of its own and does not take over the name of the box.
  box->view()->setAccessibleName(name);
  return box;
}

QLineEdit* namedField(QWidget* parent, const QString& name) {
  auto* field = new QLineEdit(parent);
  field->setAccessibleName(name);
  return field;
}

}  // namespace

// A failed read still leaves a usable dialog: it shows the defaults and then the reason. Only
// LedgerError is handled here; another exception leaves the constructor.
JournalSettingsDialog::JournalSettingsDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("会計ソフト連携の設定"));
  createControls();
  try {
    // The Db object lives only to the end of this block, so none is held while the user edits.
    // Saving opens another.
    std::unique_ptr<Db> db = OpenWorkDatabase();
    showSettings(ReadJournalSettings(*db));
  } catch (const LedgerError& error) {
    showSettings(DefaultJournalSettings());
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QStringLiteral("会計ソフト連携の設定を読み込めませんでした。\n") + FailureReason(error),
                this);
  }
}

void JournalSettingsDialog::createControls() {
  productBox_ = choiceBox(this, {}, QStringLiteral("会計ソフト"));
  // Items go in by the order of kAllJournalProducts, since productAt turns a position back into a
  // product through that array. showSettings selects by the enum's value, so the array's order and
  // the enum's values must agree.
  for (JournalProduct product : kAllJournalProducts) productBox_->addItem(JournalProductName(product));

  auto* sales = new QGroupBox(QStringLiteral("売上"), this);
  auto* salesGrid = new QGridLayout(sales);
  salesGrid->addWidget(new QLabel(QStringLiteral("勘定科目"), sales), 0, 1);
  salesGrid->addWidget(new QLabel(QStringLiteral("補助科目"), sales), 0, 2);
  salesGrid->addWidget(new QLabel(QStringLiteral("税区分"), sales), 0, 3);
  for (SaleKind kind : kAllSaleKinds) {
    // Row 0 holds the headings, so the kind with value 0 goes to row 1 and into saleFields_[0].
    // The values of SaleKind must therefore run from 0 to 2.
    const int row = static_cast<int>(kind) + 1;
    const QString name = SaleKindName(kind);
    SaleFields& fields = saleFields_[row - 1];
    fields.account = namedField(sales, name + QStringLiteral("の勘定科目"));
    fields.subAccount = namedField(sales, name + QStringLiteral("の補助科目"));
    fields.tax = choiceBox(sales, {}, name + QStringLiteral("の税区分"));
    // Editable, so a category that is not among the suggestions can be typed. lineEdit() is null
    // until this is set, so the naming below has to follow it.
    fields.tax->setEditable(true);
    fields.tax->lineEdit()->setAccessibleName(fields.tax->accessibleName());
    salesGrid->addWidget(new QLabel(name, sales), row, 0);
    salesGrid->addWidget(fields.account, row, 1);
    salesGrid->addWidget(fields.subAccount, row, 2);
    salesGrid->addWidget(fields.tax, row, 3);
  }

  auto* receipts = new QGroupBox(QStringLiteral("入金先"), this);
  auto* receiptsGrid = new QGridLayout(receipts);
  receiptsGrid->addWidget(new QLabel(QStringLiteral("勘定科目"), receipts), 0, 1);
  receiptsGrid->addWidget(new QLabel(QStringLiteral("補助科目"), receipts), 0, 2);
  for (int i = 0; i < 4; ++i) {
    // The position in kAllPaymentMeans is also the index into meansFields_ and into the means of
    // the settings; reordering one without the others would put accounts under the wrong means.
    const QString name = PaymentMeansName(kAllPaymentMeans[i]);
    meansFields_[i].account = namedField(receipts, name + QStringLiteral("の入金先の勘定科目"));
    meansFields_[i].subAccount = namedField(receipts, name + QStringLiteral("の入金先の補助科目"));
    receiptsGrid->addWidget(new QLabel(name, receipts), i + 1, 0);
    receiptsGrid->addWidget(meansFields_[i].account, i + 1, 1);
    receiptsGrid->addWidget(meansFields_[i].subAccount, i + 1, 2);
  }

  receivableField_ = namedField(this, QStringLiteral("売掛金の勘定科目"));
  // The position of an item carries the meaning: the second item, index 1, stands for true in
  // saleOnBillingMonth. The next two boxes work the same way, so their items cannot be reordered
  // without changing showSettings and fieldSettings.
  saleDateBox_ = choiceBox(this, {QStringLiteral("サービス提供月の末日"), QStringLiteral("請求月の末日")},
                           QStringLiteral("売上の日付"));
  salesBox_ = choiceBox(this, {QStringLiteral("種類ごとに月1件"), QStringLiteral("利用者ごと")},
                        QStringLiteral("売上のまとめ方"));
  receiptsBox_ = choiceBox(this, {QStringLiteral("日と入金方法ごとに1件"), QStringLiteral("入金1件ごと")},
                           QStringLiteral("入金のまとめ方"));
  patientSubAccountsBox_ = new QCheckBox(
      QStringLiteral("利用者を売掛金の補助科目にする（利用者ごとの行）(&H)"), this);

  // Two form layouts are needed because the sales group stands between the product and the
  // remaining rows.
  auto* top = new QFormLayout;
  top->addRow(QStringLiteral("会計ソフト(&S)"), productBox_);
  auto* rest = new QFormLayout;
  rest->addRow(QStringLiteral("売掛金の勘定科目(&U)"), receivableField_);
  rest->addRow(QStringLiteral("売上の日付(&D)"), saleDateBox_);
  rest->addRow(QStringLiteral("売上のまとめ方(&M)"), salesBox_);
  rest->addRow(QStringLiteral("入金のまとめ方(&N)"), receiptsBox_);
  rest->addRow(patientSubAccountsBox_);

  const SaveCancelRow buttonRow = MakeSaveCancelRow(this);
  saveButton_ = buttonRow.save;
  cancelButton_ = buttonRow.cancel;
  auto* note = new QLabel(
      QStringLiteral("勘定科目・補助科目・税区分は、会計ソフトに登録してある名前と同じにしてください。"
                     "設定はすべての端末で共通です。"),
      this);
  note->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(sales);
  layout->addLayout(rest);
  layout->addWidget(receipts);
  layout->addWidget(note);
  layout->addLayout(buttonRow.layout);
  // The height comes from the size hint, so this has to follow the filling of the layout.
  resize(640, sizeHint().height());

  // Connected after the products were added: the first item added moves the index from -1 to 0 and
  // would otherwise call onProductChanged before there is anything to convert.
  connect(productBox_, &QComboBox::currentIndexChanged, this, &JournalSettingsDialog::onProductChanged);
  connect(saveButton_, &QPushButton::clicked, this, [this] {
    if (SaveJournalSettingsFields()) accept();
  });
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void JournalSettingsDialog::showSettings(const JournalSettings& s) {
  // Without the blocker a changed index would run onProductChanged, which converts the old texts
  // of the tax boxes. Here the stored categories are to be shown as they are.
  const QSignalBlocker quiet(productBox_);
  productBox_->setCurrentIndex(static_cast<int>(s.product));
  for (int i = 0; i < 3; ++i) {
    saleFields_[i].account->setText(s.sales[i].account);
    saleFields_[i].subAccount->setText(s.sales[i].subAccount);
    // The suggestions come first, because filling the box touches its text; the stored category is
    // then set over it.
    fillTaxItems(saleFields_[i].tax, s.product);
    saleFields_[i].tax->setCurrentText(s.sales[i].taxCategory);
  }
  receivableField_->setText(s.receivable);
  for (int i = 0; i < 4; ++i) {
    meansFields_[i].account->setText(s.means[i].account);
    meansFields_[i].subAccount->setText(s.means[i].subAccount);
  }
  saleDateBox_->setCurrentIndex(s.saleOnBillingMonth ? 1 : 0);
  salesBox_->setCurrentIndex(s.salesPerPatient ? 1 : 0);
  receiptsBox_->setCurrentIndex(s.receiptsPerPayment ? 1 : 0);
  patientSubAccountsBox_->setChecked(s.patientSubAccounts);
}

// The tax categories follow the product: a category of the product shown
// before takes the new product's name for it.
void JournalSettingsDialog::onProductChanged() {
  const JournalProduct product = productAt(productBox_->currentIndex());
  for (SaleFields& fields : saleFields_) {
    const QString category = CategoryForProduct(fields.tax->currentText(), product);
    fillTaxItems(fields.tax, product);
    // fillTaxItems has put the previous product's wording back into the box, so the converted name
    // is set after it.
    fields.tax->setCurrentText(category);
  }
}

JournalSettings JournalSettingsDialog::fieldSettings() const {
  // Starts from the defaults of the selected product; the product itself reaches the result only
  // through this call. The lines below overwrite the values that have a control.
  JournalSettings s = DefaultJournalSettings(productAt(productBox_->currentIndex()));
  for (int i = 0; i < 3; ++i)
    s.sales[i] = {saleFields_[i].account->text().trimmed(),
                  saleFields_[i].subAccount->text().trimmed(),
                  saleFields_[i].tax->currentText().trimmed()};
  // Text made up of spaces alone becomes empty, full-width spaces included, so the check in
  // SaveJournalSettingsFields sees an empty value.
  s.receivable = receivableField_->text().trimmed();
  for (int i = 0; i < 4; ++i)
    s.means[i] = {meansFields_[i].account->text().trimmed(),
                  meansFields_[i].subAccount->text().trimmed()};
  s.saleOnBillingMonth = saleDateBox_->currentIndex() == 1;
  s.salesPerPatient = salesBox_->currentIndex() == 1;
  s.receiptsPerPayment = receiptsBox_->currentIndex() == 1;
  s.patientSubAccounts = patientSubAccountsBox_->isChecked();
  return s;
}

bool JournalSettingsDialog::SaveJournalSettingsFields() {
  const JournalSettings s = fieldSettings();
  // An empty text means no problem. The check runs before the database is opened, so refused
  // settings never reach it.
  if (const QString problem = JournalSettingsProblem(s); !problem.isEmpty()) {
    ShowMessage(MsgIcon::Warning, MsgButtons::Ok, problem, this);
    return false;
  }
  try {
    std::unique_ptr<Db> db = OpenWorkDatabase();
    WriteJournalSettings(*db, s);
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QStringLiteral("会計ソフト連携の設定を保存できませんでした。\n") + FailureReason(error),
                this);
    // False keeps the dialog open with the entries still in the fields, so the user can try again.
    return false;
  }
  return true;
}
