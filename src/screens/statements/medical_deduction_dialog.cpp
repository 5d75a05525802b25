/*
 * Edits the settings for the medical expense deduction in two tables, one row per provider and one
 * per patient. The constructor reads both lists and showSettings keeps them as members while
 * filling the tables, so that row n of a table stands for entry n of its list. Saving copies the
 * lists, puts the edited cells into the copies and writes both in one call, which leaves the
 * members as they were loaded. The patients' months are checked before that, and a bad entry
 * brings its tab and cell to the front instead of saving.
 */
#include "screens/statements/medical_deduction_dialog.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "core/billing_month.h"
#include "db/database.h"
#include "platform/platform.h"

namespace {

// Clears only the edit flag, so the cell can still be selected and read. The table takes ownership
// when the item is set into it.
QTableWidgetItem* FixedItem(const QString& text) {
  auto* item = new QTableWidgetItem(text);
  item->setFlags(item->flags() & ~Qt::ItemIsEditable);
  return item;
}

// An invalid date stands for no limit entered and shows as an empty cell; typedPlans turns an
// empty cell back into an invalid date.
QString MonthFieldText(const QDate& month) {
  return month.isValid() ? EraMonthText(month) : QString();
}

}  // namespace

MedicalDeductionDialog::MedicalDeductionDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("医療費控除の設定"));
  createControls();
  try {
    std::unique_ptr<Db> db = OpenWorkDatabase();
    showSettings(ReadProviderDeductionSettings(*db), ReadCarePlanSettings(*db));
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QStringLiteral("医療費控除の設定を読み込めませんでした。\n") + FailureReason(error),
                this);
    // After a failed read both lists are empty and the tables have no rows. Saving is switched off
    // so that this empty state cannot be written.
    saveButton_->setEnabled(false);
  }
}

void MedicalDeductionDialog::createControls() {
  tabs_ = new QTabWidget(this);
  providersTable_ = new QTableWidget(0, 4, this);
  providersTable_->setHorizontalHeaderLabels({QStringLiteral("事業所番号"), QStringLiteral("事業所名"),
                                            QStringLiteral("区分"), QStringLiteral("自費を含める")});
  providersTable_->setAccessibleName(QStringLiteral("事業所の区分"));
  patientsTable_ = new QTableWidget(0, 5, this);
  patientsTable_->setHorizontalHeaderLabels(
      {QStringLiteral("利用者コード"), QStringLiteral("氏名"), QStringLiteral("居宅介護支援事業者名"),
       QStringLiteral("医療系を含む月から"), QStringLiteral("医療系を含む月まで")});
  patientsTable_->setAccessibleName(QStringLiteral("利用者のケアプラン"));
  for (QTableWidget* grid : {providersTable_, patientsTable_}) {
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    // Tab then leaves the table for the next control instead of walking through its cells; the
    // arrow keys still move inside it.
    grid->setTabKeyNavigation(false);
  }
  auto* providerPage = new QWidget(this);
  auto* providerLayout = new QVBoxLayout(providerPage);
  providerLayout->addWidget(new QLabel(
      QStringLiteral("未設定の事業所の請求は控除対象額に数えません。自費を含める: 通所リハ・"
                     "短期入所療養介護の食費・滞在費、老健・医療院・特養の食費・居住費。"),
      providerPage));
  // The layout hands the label back as a plain QWidget, which has no setWordWrap, so the wrapping
  // is set through the property of that name.
  providerLayout->itemAt(0)->widget()->setProperty("wordWrap", true);
  providerLayout->addWidget(providersTable_);
  auto* patientPage = new QWidget(this);
  auto* patientLayout = new QVBoxLayout(patientPage);
  patientLayout->addWidget(new QLabel(
      QStringLiteral("福祉系の請求は、ケアプランに他の事業所の医療系サービスが入っている月だけ数えます"
                     " (月は 令和8年5月、2026/05 などで入力)。"),
      patientPage));
  patientLayout->itemAt(0)->widget()->setProperty("wordWrap", true);
  patientLayout->addWidget(patientsTable_);
  tabs_->addTab(providerPage, QStringLiteral("事業所(&J)"));
  tabs_->addTab(patientPage, QStringLiteral("利用者(&U)"));
  tabs_->setAccessibleName(QStringLiteral("設定の種類"));

  saveButton_ = new QPushButton(QStringLiteral("登録(&S)"), this);
  cancelButton_ = new QPushButton(QStringLiteral("閉じる"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(saveButton_);
  buttons->addWidget(cancelButton_);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs_);
  layout->addLayout(buttons);
  resize(760, 520);
  // The chain names both tables although only one page is visible at a time; focus skips the
  // hidden one.
  setTabOrder(tabs_, providersTable_);
  setTabOrder(providersTable_, patientsTable_);
  setTabOrder(patientsTable_, saveButton_);
  setTabOrder(saveButton_, cancelButton_);
  connect(saveButton_, &QPushButton::clicked, this, [this] {
    if (SaveDeductionSettings()) accept();
  });
  connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
}

void MedicalDeductionDialog::showSettings(const QList<ProviderDeductionSetting>& providers,
                                       const QList<CarePlanSetting>& plans) {
  // Kept as the base for saving: the edited cells overwrite parts of these entries, and whatever
  // the tables do not show is carried along unchanged.
  providers_ = providers;
  plans_ = plans;
  providersTable_->setRowCount(int(providers.size()));
  for (int row = 0; row < providers.size(); ++row) {
    const ProviderDeductionSetting& p = providers[row];
    providersTable_->setItem(row, kProviderId, FixedItem(p.providerId));
    providersTable_->setItem(row, kProviderName, FixedItem(p.providerName));
    auto* classes = new QComboBox(providersTable_);
    for (ServiceClass c : kServiceClasses) classes->addItem(ServiceClassText(c), static_cast<int>(c));
    // The class is chosen before the signal is connected below, so filling the table does not
    // replace the stored 自費 setting with the default of the class.
    classes->setCurrentIndex(classes->findData(static_cast<int>(p.serviceClass)));
    classes->setAccessibleName(QStringLiteral("%1 の区分").arg(p.providerId));
    classes->view()->setAccessibleName(QStringLiteral("%1 の区分の一覧").arg(p.providerId));
    providersTable_->setCellWidget(row, kProviderClass, classes);
    auto* selfPay = FixedItem(QString());
    // The cell stays closed to typing but can be ticked; its text is empty and only the check
    // state is read back.
    selfPay->setFlags(selfPay->flags() | Qt::ItemIsUserCheckable);
    selfPay->setCheckState(p.selfPayCountsNow() ? Qt::Checked : Qt::Unchecked);
    providersTable_->setItem(row, kProviderSelfPay, selfPay);
    // A new class brings its default for 自費.
    connect(classes, &QComboBox::currentIndexChanged, this, [this, classes, row] {
      // The row number is fixed when the table is filled, so this handler relies on the rows
      // keeping their order. The tick can still be changed by hand afterwards, until the class
      // changes again.
      const ServiceClass c = ServiceClassFromNumber(classes->currentData().toInt());
      providersTable_->item(row, kProviderSelfPay)
          ->setCheckState(SelfPayCountsByDefault(c) ? Qt::Checked : Qt::Unchecked);
    });
  }
  patientsTable_->setRowCount(int(plans.size()));
  for (int row = 0; row < plans.size(); ++row) {
    const CarePlanSetting& p = plans[row];
    patientsTable_->setItem(row, kPatientCode, FixedItem(p.patientCode));
    patientsTable_->setItem(row, kPatientName, FixedItem(p.patientName));
    patientsTable_->setItem(row, kPlanOffice, new QTableWidgetItem(p.planOffice));
    patientsTable_->setItem(row, kMedicalFrom, new QTableWidgetItem(MonthFieldText(p.medicalFrom)));
    patientsTable_->setItem(row, kMedicalUntil, new QTableWidgetItem(MonthFieldText(p.medicalUntil)));
  }
  providersTable_->resizeColumnsToContents();
  patientsTable_->resizeColumnsToContents();
}

// Goes through the combo box, so a real change also resets the 自費 tick as if the user had chosen
// the class. Choosing the class already shown sends no signal and leaves the tick alone; a row
// without a combo box is ignored.
void MedicalDeductionDialog::setProviderClass(int row, ServiceClass serviceClass) {
  auto* classes = qobject_cast<QComboBox*>(providersTable_->cellWidget(row, kProviderClass));
  if (classes) classes->setCurrentIndex(classes->findData(static_cast<int>(serviceClass)));
}

// Works on a copy of the loaded plans and returns nothing at the first bad cell, after showing it
// to the user.
std::optional<QList<CarePlanSetting>> MedicalDeductionDialog::typedPlans() {
  QList<CarePlanSetting> plans = plans_;
  for (int row = 0; row < plans.size(); ++row) {
    CarePlanSetting& p = plans[row];
    p.planOffice = patientsTable_->item(row, kPlanOffice)->text().trimmed();
    // Both months of the row are read before they are compared below.
    for (int column : {int(kMedicalFrom), int(kMedicalUntil)}) {
      const QString text = patientsTable_->item(row, column)->text().trimmed();
      // Stays invalid when the cell is empty, which clears the limit.
      QDate month;
      if (!text.isEmpty()) {
        const std::optional<QDate> date = ParseDateText(text);
        if (!date) {
          tabs_->setCurrentIndex(1);
          patientsTable_->setCurrentCell(row, column);
          ShowMessage(MsgIcon::Warning, MsgButtons::Ok,
                      QStringLiteral("利用者コード %1 の%2が月として読めません: %3")
                          .arg(p.patientCode,
                               patientsTable_->horizontalHeaderItem(column)->text(), text),
                      this);
          return std::nullopt;
        }
        // The day is dropped so that limits compare by month: 20 May 2026 becomes 1 May 2026.
        month = QDate(date->year(), date->month(), 1);
      }
      (column == kMedicalFrom ? p.medicalFrom : p.medicalUntil) = month;
    }
    // An end needs a start that is not later. From May until April 2026 is refused, as is an end
    // alone; May until May passes, and so does a start with no end.
    if (p.medicalUntil.isValid() && (!p.medicalFrom.isValid() || p.medicalUntil < p.medicalFrom)) {
      tabs_->setCurrentIndex(1);
      patientsTable_->setCurrentCell(row, kMedicalUntil);
      ShowMessage(MsgIcon::Warning, MsgButtons::Ok,
                  QStringLiteral("利用者コード %1 の「医療系を含む月まで」が「から」より前か、"
                                 "「から」がありません。")
                      .arg(p.patientCode),
                  this);
      return std::nullopt;
    }
  }
  return plans;
}

// Returns true only when both lists have been written; the button's handler closes the dialog on
// that.
bool MedicalDeductionDialog::SaveDeductionSettings() {
  const std::optional<QList<CarePlanSetting>> plans = typedPlans();
  if (!plans) return false;
  QList<ProviderDeductionSetting> providers = providers_;
  // Row and index match because showSettings made one row per provider in list order, each with
  // its combo box and its check item.
  for (int row = 0; row < providers.size(); ++row) {
    auto* classes = qobject_cast<QComboBox*>(providersTable_->cellWidget(row, kProviderClass));
    providers[row].serviceClass = ServiceClassFromNumber(classes->currentData().toInt());
    providers[row].selfPayCounts =
        providersTable_->item(row, kProviderSelfPay)->checkState() == Qt::Checked;
  }
  try {
    // The leading :: on the next line picks the free function of the same name; without it the
    // lookup would stop at this member, which takes no arguments.
    std::unique_ptr<Db> db = OpenWorkDatabase();
    ::SaveDeductionSettings(*db, providers, *plans);
  } catch (const LedgerError& error) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QStringLiteral("医療費控除の設定を保存できませんでした。\n") + FailureReason(error),
                this);
    return false;
  }
  return true;
}
