// The patient's ledger card on the real server: the months of one patient with
// gaps, re-import offsets, a payment-only month and a credit; the totals; the
// period; the selected month's rows; export; opening it from the balance list.

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "db/settings.h"
#include "grid/grid_access.h"
#include "grid/list_grid.h"
#include "screen_ledger_fixture.h"
#include "pdf_reader.h"
#include "screens/balance_list/balance_list_window.h"
#include "screens/ledger_card/ledger_card_window.h"

namespace {

QStringList Column(const ListGrid& grid, const QString& columnId) {
  QStringList values;
  for (int row = 1; row <= grid.maxRows(); ++row) values << GetCellTextByID(grid, columnId, row);
  return values;
}

QStringList Row(const ListGrid& grid, int row, const QStringList& columnIds) {
  QStringList values;
  for (const QString& id : columnIds) values << GetCellTextByID(grid, id, row);
  return values;
}

const QStringList kAmounts = {"claimMonth", "previousBalance", "careBilled", "selfPayBilled",
                              "billed",     "paid",            "paidOn",     "carriedForward"};

// The cells of the first sheet of an .xls file as tests/grid/read_xls.py
// reports them, each as its text or number.
QList<QStringList> ReadXlsCells(const QString& path) {
  QProcess reader;
  reader.start("/usr/bin/python3", {HOSEIKYU_SOURCE_DIR "/tests/grid/read_xls.py", path});
  reader.waitForFinished(120000);
  EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
  const QJsonObject book = QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
  QList<QStringList> cells;
  for (const QJsonValue& row : book["sheets"].toArray()[0].toObject()["cells"].toArray()) {
    QStringList values;
    for (const QJsonValue& cell : row.toArray()) {
      const QJsonValue value = cell.toArray()[1];
      values << (value.isDouble() ? QString::number(value.toDouble(), 'f', 0) : value.toString());
    }
    cells << values;
  }
  return cells;
}

// Runs `open`, which shows a ledger card modally, and closes the card as soon
// as it is up; the card's caption, or "" when none opened.
QString TitleOfCardOpenedBy(const std::function<void()>& open) {
  QString title;
  QTimer closer;
  closer.setInterval(10);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (auto* card = qobject_cast<LedgerCardWindow*>(QApplication::activeModalWidget())) {
      title = card->windowTitle();
      card->reject();
    }
  });
  closer.start();
  open();
  return title;
}

}  // namespace

class LedgerCardTest : public ScreenLedgerTest {
 protected:
  void SetUp() override {
    LedgerTest::SetUp();
    exec("DELETE FROM PROVIDER");
    exec("INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME) VALUES ('P1', 'ひだまり訪問介護')");
    exec("INSERT INTO PROVIDER (PROVIDER_ID, PROVIDER_NAME) VALUES ('P2', 'さくらデイサービス')");
  }

  void TearDown() override {
    card_.reset();
    LedgerTest::TearDown();
  }

  void billed(int id, int patientId, const QString& month, const QString& target, int type,
              const QString& provider, const QString& amount, const QString& remarks = "") {
    exec(QString("INSERT INTO seikyu (seikyu_id,patient_id,claim_date,target_date,claim_type,"
                 "provider_id,kingaku,remarks) VALUES (%1,%2,'%3','%4',%5,'%6',%7,'%8')")
             .arg(id)
             .arg(patientId)
             .arg(month, target)
             .arg(type)
             .arg(provider, amount, remarks));
  }

  void paid(int id, int patientId, const QString& month, const QString& day, const QString& amount) {
    exec(QString("INSERT INTO nyukin (nyukin_id,patient_id,claim_date,nyukin_date,provider_id,"
                 "kingaku,remarks) VALUES (%1,%2,'%3','%4',NULL,%5,'')")
             .arg(id)
             .arg(patientId)
             .arg(month, day, amount));
  }

  // Patient 7's history: October billed (care and self-paid), no November,
  // December re-imported with an offset for October, January paid only,
  // February paid more than billed.
  void addHistory() {
    addPatient({.id = 7, .code = QString("0007"), .familyName = "田中", .firstName = QString("花子"),
                .familyKana = "たなか", .firstKana = "はなこ", .sex = 2});
    billed(1, 7, "2007/10/01", "2007/09/01", 1, "P1", "8000", "平成19年9月提供分");
    billed(2, 7, "2007/10/01", "2007/09/01", 2, "P2", "2000", "平成19年9月自費分");
    addBalance(7, "2007/10/01", "0", "10000", "0", "10000");
    billed(3, 7, "2007/12/01", "2007/09/01", 1, "P1", "-8000", "平成19年9月提供分(過去請求分取消)");
    billed(4, 7, "2007/12/01", "2007/09/01", 1, "P1", "9000", "平成19年9月提供分");
    billed(5, 7, "2007/12/01", "2007/11/01", 1, "P1", "7000", "平成19年11月提供分");
    addBalance(7, "2007/12/01", "10000", "8000", "0", "18000");
    paid(1, 7, "2008/01/01", "2008/01/20", "18000");
    addBalance(7, "2008/01/01", "18000", "0", "18000", "0");
    billed(6, 7, "2008/02/01", "2008/01/01", 2, "P2", "3000", "平成20年1月自費分");
    paid(2, 7, "2008/02/01", "2008/02/05", "5000");
    addBalance(7, "2008/02/01", "0", "3000", "5000", "-2000");
  }

  LedgerCardWindow& openCard(int patientId) {
    card_ = std::make_unique<LedgerCardWindow>();
    EXPECT_TRUE(card_->LoadCard(patientId));
    return *card_;
  }

  ListGrid& list() { return *card_->list(); }
  void selectRow(int row) { list().setActiveCell(list().colFromId("claimMonth"), row); }
  void setPeriod(const QString& from, const QString& to) {
    card_->fromField()->setText(from);
    card_->toField()->setText(to);
    card_->showButton()->click();
  }

  std::unique_ptr<LedgerCardWindow> card_;
};

TEST_F(LedgerCardTest, ShowsEveryMonthWithItsAmountsOldestFirstAndTheTotals) {
  addHistory();
  openCard(7);

  EXPECT_EQ(card_->windowTitle(), "利用者別元帳 0007 田中　花子");
  const QStringList head = {card_->codeField()->text(),
                            card_->nameField()->text(),
                            card_->kanaField()->text(),
                            card_->sexField()->text(),
                            card_->birthdayField()->text()};
  EXPECT_EQ(head, QStringList({"0007", "田中　花子", "たなかはなこ", "女", "1950/01/01"}));

  ASSERT_EQ(list().maxRows(), 5);
  // The gap (November) has no line; the offset month shows its rows' sum.
  EXPECT_EQ(Row(list(), 1, kAmounts),
            QStringList({"平成19年10月", "0", "8000", "2000", "10000", "0", "", "10000"}));
  EXPECT_EQ(Row(list(), 2, kAmounts),
            QStringList({"平成19年12月", "10000", "8000", "", "8000", "0", "", "18000"}));
  EXPECT_EQ(Row(list(), 3, kAmounts),
            QStringList({"平成20年1月", "18000", "", "", "0", "18000", "2008/01/20", "0"}));
  EXPECT_EQ(Row(list(), 4, kAmounts),
            QStringList({"平成20年2月", "0", "", "3000", "3000", "5000", "2008/02/05", "-2000"}));
  // Totals: billed and paid over the months shown, the balance of the last.
  EXPECT_EQ(Row(list(), 5, kAmounts),
            QStringList({"合計", "", "16000", "5000", "21000", "23000", "", "-2000"}));
  EXPECT_EQ(Column(list(), "checkNotes"), QStringList({"", "", "", "", ""}));
  EXPECT_TRUE(card_->statusLabel()->text().contains("4か月"));

  // The newest month is the selected one, its rows below.
  EXPECT_EQ(list().activeRow(), 4);
  EXPECT_EQ(card_->detailList()->maxRows(), 1);
  EXPECT_EQ(Row(*card_->paymentList(), 1, {"paidOn", "amount"}),
            QStringList({"2008/02/05", "5000"}));
}

TEST_F(LedgerCardTest, TheSelectedMonthShowsItsRowsWithOffsetsAsStored) {
  addHistory();
  openCard(7);
  const QStringList detail = {"serviceMonth", "providerName", "claimType", "amount", "remarks"};

  selectRow(2);
  ListGrid& billedRows = *card_->detailList();
  ASSERT_EQ(billedRows.maxRows(), 3);
  EXPECT_EQ(Row(billedRows, 1, detail),
            QStringList({"平成19年9月", "ひだまり訪問介護", "介護", "-8000",
                         "平成19年9月提供分(過去請求分取消)"}));
  EXPECT_EQ(Row(billedRows, 2, detail),
            QStringList({"平成19年9月", "ひだまり訪問介護", "介護", "9000", "平成19年9月提供分"}));
  EXPECT_EQ(Row(billedRows, 3, detail),
            QStringList({"平成19年11月", "ひだまり訪問介護", "介護", "7000", "平成19年11月提供分"}));
  EXPECT_EQ(card_->paymentList()->maxRows(), 0);

  selectRow(3);  // paid only
  EXPECT_EQ(billedRows.maxRows(), 0);
  EXPECT_EQ(Row(*card_->paymentList(), 1, {"paidOn", "amount"}),
            QStringList({"2008/01/20", "18000"}));

  selectRow(1);
  EXPECT_EQ(Column(billedRows, "claimType"), QStringList({"介護", "自費"}));
  EXPECT_EQ(Column(billedRows, "providerName"),
            QStringList({"ひだまり訪問介護", "さくらデイサービス"}));

  selectRow(5);  // the totals
  EXPECT_EQ(billedRows.maxRows(), 0);
  EXPECT_EQ(card_->paymentList()->maxRows(), 0);
}

TEST_F(LedgerCardTest, APeriodNarrowsTheMonthsAndTheirTotals) {
  addHistory();
  openCard(7);
  struct Case {
    const char* from;
    const char* to;
    QStringList months;
    QStringList totals;  // billed, paid, balance
  };
  const QList<Case> cases = {
      {"平成19年12月", "H20/1", {"平成19年12月", "平成20年1月", "合計"}, {"8000", "18000", "0"}},
      {"2008/01", "", {"平成20年1月", "平成20年2月", "合計"}, {"3000", "23000", "-2000"}},
      {"", "平成19年11月", {"平成19年10月", "合計"}, {"10000", "0", "10000"}},
      {"平成19年11月", "平成19年11月", {}, {}},  // the gap: nothing to show
      {"", "", {"平成19年10月", "平成19年12月", "平成20年1月", "平成20年2月", "合計"},
       {"21000", "23000", "-2000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " - " + c.to);
    setPeriod(c.from, c.to);
    EXPECT_EQ(Column(list(), "claimMonth"), c.months);
    if (c.months.isEmpty()) {
      EXPECT_EQ(card_->statusLabel()->text(), "この期間の記録はありません。");
      EXPECT_EQ(card_->detailList()->maxRows(), 0);
      continue;
    }
    const int last = list().maxRows();
    EXPECT_EQ(Row(list(), last, {"billed", "paid", "carriedForward"}), c.totals);
    EXPECT_EQ(list().activeRow(), last - 1);
  }
  EXPECT_TRUE(platform_.messages.isEmpty());
  // The ends read back as era text.
  setPeriod("2007/12/5", "");
  EXPECT_EQ(card_->fromField()->text(), "平成19年12月");
}

TEST_F(LedgerCardTest, APeriodThatIsNoPeriodIsRefusedAndTheListStays) {
  addHistory();
  openCard(7);
  setPeriod("平成20年1月", "");
  const QStringList shown = Column(list(), "claimMonth");
  struct Case {
    const char* from;
    const char* to;
    const char* message;
  };
  const QList<Case> cases = {
      {"平成20年2月", "平成19年12月", "開始月が終了月より後になっています。"},
      {"あいう", "", "年月を正しく入力してください"},
      {"", "2008/13", "年月を正しく入力してください"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    platform_.messages.clear();
    setPeriod(c.from, c.to);
    EXPECT_EQ(platform_.messageTexts(), QStringList({c.message}));
    EXPECT_EQ(platform_.messages.value(0).icon, MsgIcon::Warning);
    EXPECT_EQ(Column(list(), "claimMonth"), shown);
  }
}

TEST_F(LedgerCardTest, APatientWithoutRowsShowsAnEmptyListAndSaysSo) {
  addPatient({.id = 3, .code = QString("0003")});
  openCard(3);
  EXPECT_EQ(list().maxRows(), 0);
  EXPECT_EQ(card_->statusLabel()->text(), "この利用者の元帳の記録はありません。");
  EXPECT_EQ(card_->windowTitle(), "利用者別元帳 0003 山田　太郎");
  EXPECT_TRUE(platform_.messages.isEmpty());
}

// Old rows with NULL amounts show them empty and count them as 0; a row not
// on the first of a month is a line of its own, named with its day.
TEST_F(LedgerCardTest, NullAmountsShowEmptyAndARowOffTheFirstShowsItsDay) {
  addPatient({.id = 4});
  addBalance(4, "2007/10/01", "0", "NULL", "0", "0");
  billed(1, 4, "2007/10/01", "2007/09/01", 1, "P1", "NULL");
  addBalance(4, "2007/11/15", "5000", "1000", "NULL", "6000");
  openCard(4);
  EXPECT_EQ(Row(list(), 1, kAmounts),
            QStringList({"平成19年10月", "0", "0", "", "", "0", "", "0"}));
  EXPECT_EQ(Row(list(), 2, kAmounts),
            QStringList({"平成19年11月15日", "5000", "", "", "1000", "", "", "6000"}));
  EXPECT_EQ(Row(list(), 3, {"billed", "paid", "carriedForward"}),
            QStringList({"1000", "0", "6000"}));
  EXPECT_EQ(Column(list(), "checkNotes"),
            QStringList({"請求額が請求明細の合計と違う（記録 空欄、正しくは 0円）",
                         "月の1日でない日付の行（2007/11/15）", ""}));
  selectRow(1);
  EXPECT_EQ(Column(*card_->detailList(), "amount"), QStringList({""}));
}

// Each rule of the ledger check on a month of its own: the month is marked
// with the rule and by how much it is off; a sound month is not.
TEST_F(LedgerCardTest, EachBrokenRuleMarksItsMonthWithTheRuleAndTheDifference) {
  addPatient({.id = 9});
  addBalance(9, "2007/10/01", "0", "5000", "0", "5000");  // its rows bill 4000
  billed(1, 9, "2007/10/01", "2007/09/01", 1, "P1", "4000");
  addBalance(9, "2007/11/01", "5000", "0", "3000", "2000");  // its payment is 2500
  paid(1, 9, "2007/11/01", "2007/11/20", "2500");
  addBalance(9, "2007/12/01", "1000", "0", "0", "1000");  // November carried 2000
  addBalance(9, "2008/01/01", "1000", "0", "0", "900");   // 1000 + 0 - 0 is 1000
  billed(2, 9, "2008/02/01", "2008/01/01", 2, "P2", "700");  // no balance row
  addBalance(9, "2008/03/15", "900", "0", "0", "900");    // not on the first
  addBalance(9, "2008/04/01", "900", "0", "0", "900");    // sound
  openCard(9);

  const QStringList expected = {
      "請求額が請求明細の合計と違う（記録 5,000円、正しくは 4,000円、差 +1,000円）",
      "入金額が入金の合計と違う（記録 3,000円、正しくは 2,500円、差 +500円）",
      "前月残高が前の月の繰越額と違う（記録 1,000円、正しくは 2,000円、差 -1,000円）",
      "繰越額が前月残高＋請求額－入金額と違う（記録 900円、正しくは 1,000円、差 -100円）",
      "請求か入金があるのに残高の行がない（繰り越すべき残高 1,600円）",
      "月の1日でない日付の行（2008/03/15）",
      "",
      "",  // the totals
  };
  EXPECT_EQ(Column(list(), "checkNotes"), expected);
  for (int row = 1; row <= list().maxRows(); ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(list().rowMark(row), expected[row - 1]);
    const QModelIndex cell = list().model()->index(row - 1, 1);
    EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), expected[row - 1]);
    EXPECT_EQ(cell.data(Qt::BackgroundRole).isValid(), !expected[row - 1].isEmpty());
  }
  // The month without a balance row shows what its rows bill.
  EXPECT_EQ(Row(list(), 5, kAmounts),
            QStringList({"平成20年2月", "", "", "700", "700", "", "", ""}));
  EXPECT_TRUE(card_->statusLabel()->text().contains("記録の食い違いが6か月にあります。"));
}

// Several rules broken in one month: one note each, in the rules' order.
TEST_F(LedgerCardTest, AMonthBreakingSeveralRulesCarriesEveryNote) {
  addPatient({.id = 10});
  addBalance(10, "2007/10/01", "0", "100", "NULL", "50");
  billed(1, 10, "2007/10/01", "2007/09/01", 1, "P1", "300");
  openCard(10);
  EXPECT_EQ(list().rowMark(1),
            "請求額が請求明細の合計と違う（記録 100円、正しくは 300円、差 -200円）\n"
            "入金額が入金の合計と違う（記録 空欄、正しくは 0円）\n"
            "繰越額が前月残高＋請求額－入金額と違う（記録 50円、正しくは 100円、差 -50円）");
}

// The server gone: the card says why and shows nothing half-read; when the
// card is open, what it showed stays.
TEST_F(LedgerCardTest, AConnectionThatFailsLeavesNothingHalfShown) {
  addHistory();
  const QString path = dbSettings().Path;
  dbSettings().Path += ".missing";
  {
    LedgerCardWindow card;
    EXPECT_FALSE(card.LoadCard(7));
    EXPECT_EQ(card.list()->maxRows(), 0);
    EXPECT_EQ(card.windowTitle(), "利用者別元帳");
  }
  ASSERT_EQ(platform_.messages.size(), 1);
  EXPECT_TRUE(platform_.messages[0].text.startsWith("元帳を読み込めませんでした。\r\n"));
  EXPECT_EQ(platform_.messages[0].icon, MsgIcon::Error);
  dbSettings().Path = path;

  openCard(7);
  dbSettings().Path += ".missing";
  setPeriod("平成20年1月", "");
  dbSettings().Path = path;
  EXPECT_EQ(list().maxRows(), 5);
  EXPECT_EQ(platform_.messages.size(), 2);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(LedgerCardTest, ExcelSavesTheMonthsShownWithTheirTotals) {
  addHistory();
  openCard(7);
  setPeriod("平成20年1月", "");
  QTemporaryDir dir;
  const QString path = dir.filePath("元帳.xls");
  platform_.saveAnswers.push_back(path);
  card_->exportButton()->click();
  EXPECT_EQ(platform_.messageTexts(), QStringList({path + " というファイル名で保存しました。"}));

  const QList<QStringList> cells = ReadXlsCells(path);
  ASSERT_EQ(cells.size(), 4);
  EXPECT_EQ(cells[0].mid(1, 9),
            QStringList({"請求年月", "前月残高", "請求額(介護)", "請求額(自費)", "請求額計", "入金額",
                         "入金日", "差引残高", "点検"}));
  EXPECT_EQ(cells[1].mid(1, 8),
            QStringList({"平成20年1月", "18000", "", "", "0", "18000", "2008/01/20", "0"}));
  EXPECT_EQ(cells[3].mid(1, 8),
            QStringList({"合計", "", "", "3000", "3000", "23000", "", "-2000"}));
}

// The balance list opens the card of the current row's patient by its button,
// by the row's context menu and by Ctrl+L.
TEST_F(LedgerCardTest, TheBalanceListOpensTheCardOfTheCurrentRowsPatient) {
  addHistory();
  addPatient({.id = 8, .code = QString("0008"), .familyName = "鈴木", .familyKana = "すずき"});
  BalanceListWindow window;
  window.hideZeroRowsBox()->setChecked(false);
  window.monthField()->setText("平成20年2月");
  window.searchButton()->click();
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  ListGrid& balances = *window.list();
  auto rowOf = [&](int patientId) {
    for (int row = 1; row <= balances.maxRows(); ++row)
      if (GetCellTextByID(balances, "patientId", row) == QString::number(patientId)) return row;
    return 0;
  };
  QAction* menuEntry = nullptr;
  for (QAction* action : balances.actions())
    if (action->text() == "元帳(&L)") menuEntry = action;
  ASSERT_NE(menuEntry, nullptr);
  ASSERT_NE(window.ledgerCardButton(), nullptr);
  EXPECT_EQ(window.ledgerCardButton()->text(), "元帳(&L)");

  const QList<std::pair<const char*, std::function<void()>>> ways = {
      {"button", [&] { window.ledgerCardButton()->click(); }},
      {"context menu", [&] { menuEntry->trigger(); }},
      {"Ctrl+L", [&] { QTest::keyClick(&balances, Qt::Key_L, Qt::ControlModifier); }},
  };
  for (const auto& [way, open] : ways) {
    SCOPED_TRACE(way);
    // The list takes the keys again once the card is closed.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    balances.setFocus();
    balances.setActiveCell(balances.colFromId("patientCode"), rowOf(7));
    EXPECT_EQ(TitleOfCardOpenedBy(open), "利用者別元帳 0007 田中　花子");
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    balances.setActiveCell(balances.colFromId("patientCode"), rowOf(8));
    EXPECT_EQ(TitleOfCardOpenedBy(open), "利用者別元帳 0008 鈴木　太郎");
  }
  EXPECT_TRUE(platform_.messages.isEmpty());
}

// 印刷 draws the months shown, the totals and the head through the print
// preview; a card with nothing to print says so instead.
TEST_F(LedgerCardTest, PrintShowsTheHeadTheMonthsAndTheTotals) {
  addHistory();
  openCard(7);
  setPeriod("平成19年12月", "");
  QTemporaryDir dir;
  platform_.previewPdf = dir.filePath("card.pdf");
  card_->printButton()->click();
  EXPECT_EQ(platform_.previewsShown, 1);
  EXPECT_TRUE(platform_.messages.isEmpty()) << platform_.messageTexts().join("\n").toStdString();

  const QStringList pages = pdf_reader::PageTexts(platform_.previewPdf);
  ASSERT_EQ(pages.size(), 1);
  const QString page = pages[0];
  for (const QString& expected :
       {"利用者別元帳", "0007", "田中", "花子", "たなかはなこ", "期間 平成19年12月", "平成19年12月",
        "平成20年1月", "平成20年2月", "2008/01/20", "18,000", "-2,000", "23,000", "合計"})
    EXPECT_TRUE(page.contains(expected)) << expected.toStdString() << "\n" << page.toStdString();
  EXPECT_FALSE(page.contains("平成19年10月"));
  EXPECT_TRUE(pdf_reader::EmbeddedFont(platform_.previewPdf, "HoseikyuGothic"))
      << pdf_reader::Fonts(platform_.previewPdf).toStdString();

  platform_.previewsShown = 0;
  setPeriod("平成19年11月", "平成19年11月");
  card_->printButton()->click();
  EXPECT_EQ(platform_.previewsShown, 0);
  EXPECT_EQ(platform_.messageTexts(), QStringList({"印刷する記録がありません。"}));
}

// Paper writes an era's first year 元年: the months, the period and the
// month of a note; the list and the period fields keep 令和1年.
TEST_F(LedgerCardTest, PrintWritesAnErasFirstYearGannenAndTheScreenKeepsItsForm) {
  addPatient(
      {.id = 8, .code = QString("0008"), .familyName = "鈴木", .firstName = QString("太郎")});
  billed(11, 8, "2019/04/01", "2019/03/01", 1, "P1", "1000", "平成31年3月提供分");
  addBalance(8, "2019/04/01", "0", "1000", "0", "1000");
  billed(12, 8, "2019/05/01", "2019/04/01", 1, "P1", "2000", "平成31年4月提供分");
  addBalance(8, "2019/05/01", "1000", "2000", "0", "3000");
  addBalance(8, "2019/06/15", "3000", "0", "0", "3000");  // off the month's first day
  openCard(8);
  setPeriod("R1.5", "");
  EXPECT_EQ(card_->fromField()->text(), "令和1年5月");
  EXPECT_EQ(GetCellTextByID(list(), "claimMonth", 1), "令和1年5月");
  QTemporaryDir dir;
  platform_.previewPdf = dir.filePath("card.pdf");
  card_->printButton()->click();
  const QString page = pdf_reader::PageTexts(platform_.previewPdf).join("\f");
  // The month off the first day carries its mark and, after the table, its note.
  for (const char* text : {"期間 令和元年5月", "令和元年5月", "令和元年6月15日", "合計", "※",
                           "月の1日でない日付の行", "2019/06/15"})
    EXPECT_TRUE(page.contains(text)) << text << "\n" << page.toStdString();
  EXPECT_FALSE(page.contains("令和1年")) << page.toStdString();
  EXPECT_FALSE(page.contains("平成31年4月")) << page.toStdString();
  EXPECT_TRUE(platform_.messages.isEmpty()) << platform_.messageTexts().join("\n").toStdString();
}

// Without a mouse: the card opens with the month list in hand, Tab walks the
// screen in its order, the access keys reach the period, and Esc closes it.
TEST_F(LedgerCardTest, TheCardIsUsedFromTheKeyboardAndEscCloses) {
  addHistory();
  openCard(7);
  card_->show();
  card_->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(card_.get()));
  EXPECT_EQ(QApplication::focusWidget(), &list());

  QTest::keyClick(&list(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), card_->detailList());
  QTest::keyClick(card_.get(), Qt::Key_F, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), card_->fromField());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), card_->toField());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), card_->showButton());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), &list());

  QTest::keyClick(&list(), Qt::Key_Escape);
  EXPECT_FALSE(card_->isVisible());
}
