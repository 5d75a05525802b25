#pragma once
// 医療費控除の設定: each provider's service class and 自費 box, each patient's
// care-plan office and the months the plan includes a 医療系 service.  Shared
// by every workstation through the database; opened from 請求書発行.

#include <QDialog>
#include <QList>

#include "ledger/medical_deduction/deduction_settings.h"

class QPushButton;
class QTableWidget;
class QTabWidget;

class MedicalDeductionDialog : public QDialog {
  Q_OBJECT
 public:
  explicit MedicalDeductionDialog(QWidget* parent = nullptr);

  QTabWidget* tabs() const { return tabs_; }
  QTableWidget* providersTable() const { return providersTable_; }
  QTableWidget* patientsTable() const { return patientsTable_; }
  QPushButton* saveButton() const { return saveButton_; }
  QPushButton* cancelButton() const { return cancelButton_; }

  // The provider grid's columns and the patient grid's.
  enum ProviderColumn { kProviderId, kProviderName, kProviderClass, kProviderSelfPay };
  enum PatientColumn { kPatientCode, kPatientName, kPlanOffice, kMedicalFrom, kMedicalUntil };

  // Sets a provider row's class as the class box would.
  void setProviderClass(int row, ServiceClass serviceClass);

  // Checks the grids and stores them in one transaction each; true when
  // stored (the dialog closes).
  bool SaveDeductionSettings();

 private:
  void createControls();
  void showSettings(const QList<ProviderDeductionSetting>& providers,
                    const QList<CarePlanSetting>& plans);
  std::optional<QList<CarePlanSetting>> typedPlans();

  QTabWidget* tabs_ = nullptr;
  QTableWidget* providersTable_ = nullptr;
  QTableWidget* patientsTable_ = nullptr;
  QPushButton* saveButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QList<ProviderDeductionSetting> providers_;
  QList<CarePlanSetting> plans_;
};
