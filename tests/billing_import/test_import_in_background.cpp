// An import of a few thousand rows runs off the window's thread: while it
// runs the window's event loop goes on, the progress dialog answers a screen
// reader and the keyboard, its count stays in step with its bar, キャンセル
// pressed with the keyboard rolls everything back, and the same import then
// goes through.

#include <QAccessible>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "billing_import_fixture.h"
#include "screens/common/work_progress_dialog.h"

namespace {

constexpr int kPatients = 3000;
const QString kLabel = "請求情報を取り込んでいます。";

}  // namespace

class ImportInBackgroundTest : public BillingImportTest {
 protected:
  // Patients 1..count, each with one claim of 2007/12 for 2007/11 of 100 yen,
  // in one statement on the server.
  void addPatientsWithClaims(int count) {
    exec(QString(R"(EXECUTE BLOCK AS
DECLARE I INTEGER = 1;
BEGIN
  WHILE (I <= %1) DO
  BEGIN
    INSERT INTO PATIENT (PATIENT_ID, PATIENT_CODE, PATIENT_FAMILY_NAME, PATIENT_FIRST_NAME,
        PATIENT_FAMILY_KANA, PATIENT_FIRST_KANA, PATIENT_BIRTHDAY, PATIENT_SEX, SHOW_FLAG)
      VALUES (: I, : I, '山田', '太郎', 'やまだ', 'たろう' || : I, '1950/01/01', 1, 1);
    INSERT INTO CLAIM (CLAIM_ID, PATIENT_ID, PROVIDER_ID, CLAIM_DATE, TARGET_DATE)
      VALUES (: I, : I, 'P1', '2007/12/01', '2007/11/01');
    INSERT INTO CLAIM_DETAIL_TEXT_2007 (CLAIM_ID, SYSTEM_BIND_PATH, DETAIL_VALUE)
      VALUES (: I, %2, 100);
    I = I + 1;
  END
END)")
             .arg(count)
             .arg(kCareItem1));
  }

  int count(const QString& table) { return rows("SELECT COUNT(*) FROM " + table)[0][0].toInt(); }
};

TEST_F(ImportInBackgroundTest, TheWindowAnswersWhileThousandsOfRowsAreImportedAndCancelRollsBack) {
  addPatientsWithClaims(kPatients);
  openScreen();
  ASSERT_EQ(grid().maxRows(), kPatients);
  window_->setProgressDelay(0);

  // What the window's loop sees while an import runs.
  struct Watch {
    int loopTurns = 0;       // turns of a timer on the window's thread
    int dialogReadings = 0;  // the dialog read while shown
    QStringList outOfStep;   // labels that did not match the bar
    QString readerName;      // the dialog's name as a screen reader hears it
    bool cancelled = false;
  };
  const auto importWatching = [&](Watch& watch, int cancelAtRow) {
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
      ++watch.loopTurns;
      auto* dialog = window_->findChild<WorkProgressDialog*>();
      if (!dialog || !dialog->isVisible() || watch.cancelled) return;
      dialog->showProgress();
      ++watch.dialogReadings;
      const QString expected =
          kLabel + QString("\n(%1 / %2 件)").arg(dialog->bar()->value()).arg(kPatients);
      if (dialog->label()->text() != expected || dialog->bar()->maximum() != kPatients)
        watch.outOfStep << dialog->label()->text();
      if (QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(dialog))
        watch.readerName = reader->text(QAccessible::Name);
      if (cancelAtRow > 0 && dialog->bar()->value() >= cancelAtRow) {
        // The keyboard: the cancel button has the focus, Space presses it.
        QTest::keyClick(dialog->cancelButton(), Qt::Key_Space);
        watch.cancelled = true;
      }
    });
    timer.start(20);
    pressImport();
  };

  Watch cancelled;
  importWatching(cancelled, 300);
  EXPECT_TRUE(cancelled.cancelled);
  EXPECT_GT(cancelled.loopTurns, 1);
  EXPECT_EQ(cancelled.outOfStep, QStringList());
  EXPECT_EQ(cancelled.readerName, "取込中");
  EXPECT_EQ(count("seikyu"), 0);
  EXPECT_EQ(count("zandaka"), 0);
  EXPECT_EQ(column("tick"), QStringList(kPatients, "1"));
  EXPECT_EQ(platform_.messageTexts(),
            QStringList({"行が選択されていません。すべての行を取り込みますか？"}));

  Watch whole;
  importWatching(whole, 0);
  EXPECT_GT(whole.loopTurns, 5);
  EXPECT_GT(whole.dialogReadings, 0);
  EXPECT_EQ(whole.outOfStep, QStringList());
  EXPECT_EQ(count("seikyu"), kPatients);
  EXPECT_EQ(count("zandaka"), kPatients);
  EXPECT_EQ(column("tick"), QStringList(kPatients, "0"));
  EXPECT_EQ(platform_.messageTexts().mid(1),
            QStringList({"選択中の行を取り込みますか？", "3000件の請求情報を取り込みました。"}));
}
