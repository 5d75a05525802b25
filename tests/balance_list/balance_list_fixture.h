#pragma once
// Shared by the balance list tests: one scratch database per test program,
// emptied before each test, the window opened on a month, and short ways to
// fill the tables and read the grid and the tables back.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <memory>
#include <optional>

#include "app_info.h"
#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "screen_ledger_fixture.h"
#include "screens/balance_list/balance_list_window.h"
#include "db/database.h"

// The caption up to the month: "ホロネア 請求入金額管理ツール (v1.0.0) 請求残高一覧(平成19年12月)".
inline QString CaptionBase(const QString& eraMonth) {
  return QString("ホロネア 請求入金額管理ツール (v%1.%2.%3) 請求残高一覧(%4)")
      .arg(app::kVersionMajor)
      .arg(app::kVersionMinor)
      .arg(app::kVersionRevision)
      .arg(eraMonth);
}

class BalanceListTest : public ScreenLedgerTest {
 protected:
  void TearDown() override {
    window_.reset();
    LedgerTest::TearDown();
  }

  // The window as start-up opens it, then searched for `month`.
  BalanceListWindow& openList(const QString& month = "平成19年12月") {
    window_ = std::make_unique<BalanceListWindow>();
    search(month);
    return *window_;
  }

  void search(const QString& month) {
    window_->monthField()->setText(month);
    window_->searchButton()->click();
  }

  ListGrid& grid() { return *window_->list(); }
  QString cell(const QString& columnId, int row) { return GetCellTextByID(grid(), columnId, row); }
  QStringList amounts(int row) {
    return {cell("previousBalance", row), cell("billed", row), cell("paid", row), cell("balance", row)};
  }
  bool hidden(int row) {
    grid().setRow(row);
    return grid().rowHidden();
  }
  int rowOfPatient(int patientId) {
    for (int row = 1; row <= grid().maxRows(); ++row)
      if (cell("patientId", row) == QString::number(patientId)) return row;
    return 0;
  }
  QStringList column(const QString& columnId) {
    QStringList values;
    for (int row = 1; row <= grid().maxRows(); ++row) values << cell(columnId, row);
    return values;
  }

  std::unique_ptr<BalanceListWindow> window_;
};
