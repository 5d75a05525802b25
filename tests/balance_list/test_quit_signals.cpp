// A quit signal (logout, shutdown, Ctrl+C, a closed terminal) while a desk is
// typing: the program runs in a process of its own with its handlers in its
// own order (its quit handling first, then the first connection, which
// brings Firebird's client handling), the test sends the signal and reads
// what was stored, what the program wrote to standard error and its exit
// status.

#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <signal.h>

#include "screen_ledger_fixture.h"
#include "core/billing_month.h"
#include "program_folder.h"

namespace {

struct DeskEnd {
  bool endedByItself = false;  // within the time allowed, not killed
  int exitCode = -1;
  QString errors;              // standard error
};

const QString kModalBox = "modal box:";

}  // namespace

class QuitSignalTest : public ScreenLedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    month_ = QDate::currentDate().addDays(1 - QDate::currentDate().day());
    monthText_ = month_.toString("yyyy/MM/dd");
  }

  // One patient with a billed month, so the row is shown and has a detail.
  void addBilledPatient(int patientId) {
    addPatient({.id = patientId});
    addBalance(patientId, monthText_, "0", "5000", "0", "5000");
    addSeikyu(patientId, patientId, monthText_, "5000");
  }

  // Runs the program as a desk, waits until it has typed, sends the signal
  // and waits for the end.
  DeskEnd runDesk(const QStringList& typing, int signal) {
    TempProgramFolder folder;
    folder.writeSettings(scratch_->settings());
    folder.write("hoseikyu.ini", "[database]\nLockWaitSeconds=1\n");
    QProcess desk;
    desk.start(QUIT_SIGNAL_DESK, QStringList{folder.path()} + typing);
    DeskEnd end;
    if (!desk.waitForStarted(30000)) return end;
    QByteArray output;
    while (!output.contains("typed\n") && desk.state() == QProcess::Running &&
           desk.waitForReadyRead(60000))
      output += desk.readAllStandardOutput();
    if (output.contains("typed\n")) ::kill(desk.processId(), signal);
    end.endedByItself = desk.waitForFinished(60000) && output.contains("typed\n");
    if (!end.endedByItself) {
      desk.kill();
      desk.waitForFinished();
    }
    end.exitCode = desk.exitStatus() == QProcess::NormalExit ? desk.exitCode() : -1;
    end.errors = QString::fromUtf8(desk.readAllStandardError());
    return end;
  }

  QList<QStringList> payments(int patientId) {
    return rows(QString("SELECT patient_id, claim_date, kingaku FROM nyukin WHERE patient_id=%1")
                    .arg(patientId));
  }
  QList<QStringList> balances(int patientId) {
    return rows(QString("SELECT claim_date, zenzan, seikyu, nyukin, kurikoshi FROM zandaka"
                        " WHERE patient_id=%1")
                    .arg(patientId));
  }

  QDate month_;
  QString monthText_;
};

// The payment is stored as leaving the cell stores it, nobody is asked, and
// the program ends with 0.
TEST_F(QuitSignalTest, APaymentBeingTypedIsStoredAndTheProgramEndsWithZero) {
  const QList<std::pair<const char*, int>> quitSignals = {
      {"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
  for (int i = 0; i < quitSignals.size(); ++i) {
    SCOPED_TRACE(quitSignals[i].first);
    const int patientId = i + 1;
    addBilledPatient(patientId);
    const QString amount = QString("7%1").arg(patientId) + "0";

    const DeskEnd end = runDesk({"payment", QString::number(patientId), amount}, quitSignals[i].second);

    EXPECT_TRUE(end.endedByItself) << end.errors.toStdString();
    EXPECT_EQ(end.exitCode, 0) << end.errors.toStdString();
    EXPECT_FALSE(end.errors.contains(kModalBox)) << end.errors.toStdString();
    EXPECT_EQ(payments(patientId),
              QList<QStringList>({{QString::number(patientId), monthText_, amount}}));
    EXPECT_EQ(balances(patientId),
              QList<QStringList>({{monthText_, "0", "5000", amount,
                                   QString::number(5000 - amount.toInt())}}));
  }
}

// What cannot be stored is named on standard error with its reason, no box
// waits for an answer, and the exit status says that something was lost.
TEST_F(QuitSignalTest, WhatCannotBeStoredIsToldOnStandardErrorAndTheStatusIsOne) {
  addBilledPatient(1);
  addBilledPatient(2);
  addBilledPatient(3);
  auto otherDesk = scratch_->open();
  auto held = std::make_unique<Transaction>(*otherDesk);
  otherDesk->exec("UPDATE zandaka SET nyukin=0 WHERE patient_id=2");

  struct Case {
    const char* what;
    QStringList typing;
    QStringList told;  // on standard error
  };
  const QList<Case> cases = {
      {"an amount the cell refuses",
       {"payment", "1", "700000000"},
       {"入金額「700000000」(利用者コード 001 山田　太郎) は保存していません。",
        "-99,999,999 から 99,999,999 までの金額を円単位で入力してください。"}},
      {"a payment whose rows another desk holds",
       {"payment", "2", "3000"},
       {"入金額を保存できませんでした。",
        "他の端末が同じデータを更新しています。しばらくしてからもう一度お試しください。"}},
      {"a billing detail changed but never confirmed",
       {"detail", "3", "6000"},
       {"請求明細の変更 (利用者ID 3、" + EraMonthText(month_) +
        ") は登録されていないため保存していません。"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DeskEnd end = runDesk(c.typing, SIGTERM);

    EXPECT_TRUE(end.endedByItself) << end.errors.toStdString();
    EXPECT_EQ(end.exitCode, 1) << end.errors.toStdString();
    EXPECT_FALSE(end.errors.contains(kModalBox)) << end.errors.toStdString();
    for (const QString& text : c.told)
      EXPECT_TRUE(end.errors.contains(text)) << "missing: " << text.toStdString() << "\nin:\n"
                                             << end.errors.toStdString();
  }
  held->commit();
  held.reset();

  for (int patientId : {1, 2, 3}) {
    SCOPED_TRACE(patientId);
    EXPECT_TRUE(payments(patientId).isEmpty());
    EXPECT_EQ(rows(QString("SELECT kingaku FROM seikyu WHERE patient_id=%1").arg(patientId)),
              QList<QStringList>({{"5000"}}));
  }
  EXPECT_EQ(balances(1), QList<QStringList>({{monthText_, "0", "5000", "0", "5000"}}));
  EXPECT_EQ(balances(3), QList<QStringList>({{monthText_, "0", "5000", "0", "5000"}}));
}
