// Loading the balance list: which zandaka row fills a patient's amounts, the
// two filters, the patient columns and what a failed load leaves behind.

#include <QCheckBox>
#include <functional>

#include "balance_list_fixture.h"

namespace {

// Pairs the ledger rows stored for one patient with the four texts its list row must show. An
// empty text in `shown` means a blank cell, which is a different result from "0".
struct BalanceCase {
  const char* what;
  // The stored carry is given apart from the other amounts, so a case can hold one that
  // contradicts its own row, as 9999 does beside 1000 + 5000 - 3000.
  QList<QStringList> zandaka;  // month, zenzan, seikyu, nyukin, kurikoshi
  QStringList shown;           // ZENZAN, SEIKYU, NYUKIN, KURIKOSHI
};

}  // namespace

// The cases are loaded together, one patient each, so a value carried over from one patient's
// lookup to the next can show up as a wrong amount.
TEST_F(BalanceListTest, AmountsComeFromTheLatestRowUpToTheMonth) {
  // With a December row the balance is ZENZAN + SEIKYU - NYUKIN: 1000 + 5000 - 3000 = 3000.
  // Without one, the carry of the latest earlier row becomes both ZENZAN and the balance, here
  // 4200, and SEIKYU and NYUKIN stay blank. A null ZENZAN is replaced by the earlier carry, so 700
  // + 200 - 100 = 800. The large amounts need exact decimals: 987654321098.7654 -
  // 922337203685477.5808 + 1 = -921349549364377.8154.
  const QList<BalanceCase> cases = {
      {"the month's row; the balance is computed, not the stored one",
       {{"2007/12/01", "1000", "5000", "3000", "9999"}},
       {"1000", "5000", "3000", "3000"}},
      {"latest row two months back",
       {{"2007/09/01", "0", "100", "0", "100"}, {"2007/10/01", "100", "4100", "0", "4200"}},
       {"4200", "", "", "4200"}},
      {"no row at all", {}, {"", "", "", "0"}},
      {"null zenzan takes the earlier month's carry",
       {{"2007/10/01", "0", "700", "0", "700"}, {"2007/12/01", "NULL", "200", "100", "1234"}},
       {"700", "200", "100", "800"}},
      {"null zenzan without an earlier month",
       {{"2007/12/01", "NULL", "200", "100", "100"}},
       {"", "200", "100", "100"}},
      {"a null carry of an earlier month counts as 0, as a payment would store it",
       {{"2007/11/01", "0", "100", "0", "NULL"}},
       {"0", "", "", "0"}},
      {"null zenzan over a null earlier carry",
       {{"2007/10/01", "0", "100", "0", "NULL"}, {"2007/12/01", "NULL", "200", "100", "1234"}},
       {"0", "200", "100", "100"}},
      {"later months are ignored",
       {{"2007/11/01", "0", "500", "0", "500"},
        {"2008/01/01", "500", "1", "2", "499"},
        {"2008/03/01", "499", "0", "0", "499"}},
       {"500", "", "", "500"}},
      {"only later months", {{"2008/01/01", "0", "300", "0", "300"}}, {"", "", "", "0"}},
      {"a negative carry",
       {{"2007/11/01", "0", "0", "800", "-800"}},
       {"-800", "", "", "-800"}},
      {"amounts no double holds, up to the column's end, exactly",
       {{"2007/12/01", "987654321098.7654", "-922337203685477.5808", "-1", "0"}},
       {"987654321098.7654", "-922337203685477.5808", "-1", "-921349549364377.8154"}},
      {"a carry no double holds, exactly",
       {{"2007/11/01", "0", "0", "0", "-987654321098.7654"}},
       {"-987654321098.7654", "", "", "-987654321098.7654"}},
  };
  // The id is 100 plus the case index, so the check below finds a patient's row wherever the sort
  // puts it; as text, たろう10 comes before たろう2.
  for (int i = 0; i < cases.size(); ++i) {
    Patient patient;
    patient.id = 100 + i;
    patient.firstKana = QString("たろう%1").arg(i);
    addPatient(patient);
    for (const QStringList& z : cases[i].zandaka) addBalance(patient.id, z[0], z[1], z[2], z[3], z[4]);
  }
  // A patient not shown in the list leaves no trace in it.
  Patient hiddenPatient;
  // The id lies outside the range used by the cases, and a list that took this patient in would
  // have one row too many.
  hiddenPatient.id = 999;
  hiddenPatient.showFlag = 0;
  addPatient(hiddenPatient);

  openList();
  // The count includes zero rows that are hidden, such as the patient without a ledger row.
  ASSERT_EQ(grid().maxRows(), cases.size());
  for (int i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ(amounts(rowOfPatient(100 + i)), cases[i].shown);
  }
  EXPECT_EQ(window_->ListMonth(), QDate(2007, 12, 1));
  // Null amounts and missing rows are ordinary data and must not raise a message.
  EXPECT_TRUE(platform_.messages.isEmpty());
}

// Both filters must match for a patient to be listed, and an empty filter lets everyone through.
// The expected codes follow the kana order さとう, すずき, たなか, やまだ.
TEST_F(BalanceListTest, FiltersMatchAnywhereWithWildcards) {
  addPatient({.id = 1, .code = "012", .familyKana = "たなか", .firstKana = "いちろう"});
  addPatient({.id = 2, .code = "120", .familyKana = "やまだ", .firstKana = "たろう"});
  addPatient({.id = 3, .code = "300", .familyKana = "すずき", .firstKana = "はなこ"});
  // A null code is listed as an empty text. It passes an empty code filter but not "?", which
  // needs at least one character.
  addPatient({.id = 4, .code = std::nullopt, .familyKana = "さとう", .firstKana = "じろう"});
  struct FilterCase {
    QString code;
    QString kana;
    QStringList codes;  // PAT_CD of the listed rows, in list order
  };
  // "#2#" wants a digit on both sides of the 2, so 120 matches and 012 does not. "た" finds 012 by
  // the family name and 120 by the first name. "[!あ-ん]" asks for a character outside hiragana,
  // which none of the names has. Katakana タ and full-width １２ find nothing, because the filters do
  // not fold character forms.
  const QList<FilterCase> cases = {
      {"", "", {"", "300", "012", "120"}},
      {"", "た", {"012", "120"}},
      {"12", "", {"012", "120"}},
      {"2", "やま", {"120"}},
      {"?", "", {"300", "012", "120"}},
      {"#2#", "", {"120"}},
      {"", "*ろう", {"", "012", "120"}},
      {"", "[すや]", {"300", "120"}},
      {"", "[!あ-ん]", {}},
      {"", "タ", {}},
      {"１２", "", {}},
  };
  openList();
  // None of these patients has a balance, so with the box checked their rows would be hidden and
  // the two counts in the caption would differ.
  window_->hideZeroRowsBox()->setChecked(false);
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(("code " + c.code + ", kana " + c.kana).toStdString());
    window_->patientCodeFilter()->setText(c.code);
    window_->kanaFilter()->setText(c.kana);
    window_->searchButton()->click();
    EXPECT_EQ(column("patientCode"), c.codes);
    // An empty result has a caption of its own instead of counts. One arg() call fills both
    // places, since it replaces each occurrence of %1.
    const QString counts = c.codes.isEmpty()
                               ? " - 残高データがありません"
                               : QString(" - %1件中 %1件表示").arg(c.codes.size());
    EXPECT_EQ(window_->windowTitle(), CaptionBase("平成19年12月") + counts);
  }
}

// The caption says in Japanese what is wrong with the filter, and no row of
// the list is left half-completed behind it.
TEST_F(BalanceListTest, AnUnclosedBracketStopsTheLoadWithTheErrorCaptionAndAnEmptyList) {
  addPatient({.id = 1});
  using Filter = QLineEdit* (BalanceListWindow::*)() const;
  // Member pointers let the same steps run on either filter; the text beside each serves as the
  // trace name.
  const std::pair<const char*, Filter> filters[] = {
      {"利用者コード", &BalanceListWindow::patientCodeFilter},
      {"ふりがな", &BalanceListWindow::kanaFilter}};
  for (const auto& [name, filter] : filters) {
    SCOPED_TRACE(name);
    // The list is reopened for each filter, and the check for one row proves that the empty list
    // further down comes from the failed search.
    openList();
    ASSERT_EQ(grid().maxRows(), 1);
    (window_.get()->*filter)()->setText("[");
    window_->searchButton()->click();
    const QString caption = window_->windowTitle();
    EXPECT_EQ(caption, CaptionBase("平成19年12月") +
                           " - 読み込み中にエラーが発生しました (エラー番号:93:"
                           "検索文字列の「[」に対応する「]」がありません。)");
    // A bad filter empties the list, unlike a failed connection, which leaves the previous rows in
    // place.
    EXPECT_EQ(grid().maxRows(), 0);
    // The error path has to undo what a load switches: a leftover override cursor would stay over
    // the whole application, and a grid with redraw off would stop showing changes.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(grid().redraw());
  }
  EXPECT_TRUE(platform_.messages.isEmpty());
}

// The first names' kana run from あ to お, so the list order equals the case order and row N can be
// checked against case N - 1.
TEST_F(BalanceListTest, PatientColumnsAreFilledFromTheQuery) {
  struct PatientCase {
    Patient patient;
    QString name;
    QString sex;
  };
  const QList<PatientCase> cases = {
      {{.id = 1, .familyName = "田中", .firstName = "一郎", .firstKana = "あ", .sex = 1},
       "田中　一郎", "男"},
      {{.id = 2, .familyName = "鈴木", .firstName = "花子", .firstKana = "い", .sex = 2},
       "鈴木　花子", "女"},
      {{.id = 3, .familyName = "佐藤", .firstName = "次郎", .firstKana = "う", .sex = 3},
       "佐藤　次郎", ""},
      {{.id = 4, .familyName = "高橋", .firstName = "三郎", .firstKana = "え", .sex = std::nullopt},
       "高橋　三郎", ""},
      {{.id = 5, .familyName = "山本", .firstName = std::nullopt, .firstKana = "お"}, "山本　", "男"},
  };
  for (const PatientCase& c : cases) addPatient(c.patient);
  openList();
  // The patients have no balances, so their rows start hidden. The click must reveal them without
  // another search, which the hidden() check in the loop confirms.
  window_->hideZeroRowsBox()->click();  // show the zero rows
  ASSERT_EQ(grid().maxRows(), cases.size());
  for (int row = 1; row <= cases.size(); ++row) {
    const PatientCase& c = cases[row - 1];
    SCOPED_TRACE(c.name.toStdString());
    EXPECT_EQ(cell("patientId", row), QString::number(c.patient.id));
    EXPECT_EQ(cell("patientName", row), c.name);
    EXPECT_EQ(cell("sex", row), c.sex);
    EXPECT_EQ(cell("kana", row), c.patient.familyKana + c.patient.firstKana);
    EXPECT_EQ(cell("birthday", row), "1950/01/01");
    EXPECT_FALSE(hidden(row));
  }
}

// A load that cannot reach the database must leave rows, amounts and ListMonth() as they were,
// while the caption names the month that was asked for.
TEST_F(BalanceListTest, AFailedLoadKeepsThePreviousListAndNamesTheFailedMonth) {
  addPatient({.id = 1, .familyKana = "あ"});
  addPatient({.id = 2, .familyKana = "い"});
  addBalance(1, "2007/12/01", "0", "500", "0", "500");
  addBalance(2, "2007/12/01", "0", "700", "0", "700");
  const QString password = dbSettings().Password;
  const QString path = dbSettings().Path;
  // Each entry breaks one setting in the shared dbSettings(), which is why both values are saved
  // first.
  const QList<std::pair<const char*, std::function<void()>>> failures = {
      {"wrong password", [] { dbSettings().Password = "wrong"; }},
      {"no such database", [] { dbSettings().Path += ".missing"; }},
  };
  for (const auto& [what, breakSettings] : failures) {
    SCOPED_TRACE(what);
    openList();
    ASSERT_EQ(column("patientId"), QStringList({"1", "2"}));
    breakSettings();
    // The search asks for a month other than the one listed, so keeping December can be told apart
    // from loading January.
    search("平成20年1月");
    // The settings are put back before the checks, because the next round's openList() needs a
    // working connection.
    dbSettings().Password = password;
    dbSettings().Path = path;

    EXPECT_EQ(column("patientId"), QStringList({"1", "2"}));
    EXPECT_EQ(amounts(1), QStringList({"0", "500", "0", "500"}));
    EXPECT_EQ(window_->ListMonth(), QDate(2007, 12, 1));
    const QString caption = window_->windowTitle();
    // Only the start is compared, since the error number and the text after it depend on the
    // failure.
    EXPECT_TRUE(caption.startsWith(CaptionBase("平成20年1月") +
                                   " - 読み込み中にエラーが発生しました (エラー番号:"))
        << caption.toStdString();
    // 件 belongs to the row counts, which would be misleading beside an error.
    EXPECT_FALSE(caption.contains("件"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(grid().redraw());
  }
  EXPECT_TRUE(platform_.messages.isEmpty());
}

// A zandaka whose kurikoshi cannot be read for two patients: their lookups
// fail, one message names how many rows failed, and every other row still
// gets its amounts.
TEST(BalanceListRowErrors, FailedLookupsAreReportedOnceAndTheLoadGoesOn) {
  // The test replaces the ZANDAKA table, so it works on a scratch database of its own.
  ScratchDatabase scratch;
  const auto patient = [](int id, const char* code, const char* kana) {
    return QString("INSERT INTO PATIENT (PATIENT_ID, PATIENT_CODE, PATIENT_FAMILY_KANA,"
                   " PATIENT_FIRST_KANA, SHOW_FLAG) VALUES (%1, '%2', '%3', '', 1);\n")
        .arg(id)
        .arg(code, kana);
  };
  // The computed KURIKOSHI divides by (PATIENT_ID - 7) * (PATIENT_ID - 9), which is 0 for patients
  // 7 and 9, so reading it fails for them. For patient 8 the divisor is 1 * -1 = -1 and 0 / -1
  // adds nothing, leaving the STORED value. The inserts give six values because a computed column
  // takes none.
  scratch.runSql(
      "DROP TABLE ZANDAKA;\n"
      "CREATE TABLE ZANDAKA (CLAIM_DATE DATE NOT NULL, PATIENT_ID INTEGER NOT NULL,"
      " ZENZAN NUMERIC(18,4), SEIKYU NUMERIC(18,4), NYUKIN NUMERIC(18,4),"
      " STORED NUMERIC(18,4),"
      " KURIKOSHI COMPUTED BY (STORED + 0 / ((PATIENT_ID - 7) * (PATIENT_ID - 9))),"
      " CONSTRAINT PK_ZANDAKA PRIMARY KEY (PATIENT_ID, CLAIM_DATE));\n" +
      patient(5, "X5", "あ") + patient(7, "007", "い") + patient(8, "008", "う") +
      patient(9, "009", "え") +
      "INSERT INTO ZANDAKA VALUES ('2007/11/01', 7, 0, 100, 0, 100);\n"
      "INSERT INTO ZANDAKA VALUES ('2007/11/01', 8, 0, 300, 0, 300);\n"
      "INSERT INTO ZANDAKA VALUES ('2007/12/01', 8, 300, 50, 20, 330);\n"
      "INSERT INTO ZANDAKA VALUES ('2007/11/01', 9, 0, 400, 0, 400);\n"
      "COMMIT;\n");
  scratch.useForProgram();
  ScriptedPlatform platform;
  BalanceListWindow window;  // loads the current month: patients 7 and 9 fail there too
  // The constructor has already loaded once and reported its own failures; without this the count
  // below would include them.
  platform.messages.clear();
  window.monthField()->setText("平成19年12月");
  window.patientCodeFilter()->setText("0");  // removes X5, so patient 7 is in row 1
  window.searchButton()->click();

  // Two rows fail, yet the user gets a single message with the number of rows in it.
  ASSERT_EQ(platform.messages.size(), 1);
  const ShownMessage& message = platform.messages[0];
  EXPECT_TRUE(message.text.startsWith(
      "残高情報検索中にエラーが発生しました。\r\n残高を表示できなかった行: 2件\r\n"))
      << message.text.toStdString();
  EXPECT_TRUE(message.text.contains("divide by zero", Qt::CaseInsensitive))
      << "the database's reason: " << message.text.toStdString();
  EXPECT_EQ(message.icon, MsgIcon::None);
  EXPECT_EQ(message.buttons, MsgButtons::Ok);
  EXPECT_EQ(message.caption, app::kTitle);
  ListGrid& grid = *window.list();
  ASSERT_EQ(grid.maxRows(), 3);
  EXPECT_EQ(GetCellTextByID(grid, "patientId", 1), "7");
  // A patient whose lookup failed keeps its row, with the amount left blank rather than shown as
  // 0.
  EXPECT_EQ(GetCellTextByID(grid, "previousBalance", 1), "");
  EXPECT_EQ(GetCellTextByID(grid, "patientId", 2), "8");
  // Patient 8 sits between the two failing rows, so its amounts prove that the load went on after
  // the first failure.
  EXPECT_EQ(GetCellTextByID(grid, "previousBalance", 2), "300");
  EXPECT_EQ(GetCellTextByID(grid, "billed", 2), "50");
  EXPECT_EQ(GetCellTextByID(grid, "paid", 2), "20");
  EXPECT_EQ(GetCellTextByID(grid, "patientId", 3), "9");
  EXPECT_EQ(GetCellTextByID(grid, "previousBalance", 3), "");
  // The failed rows count among the 3 listed but not among those displayed, which leaves patient 8
  // alone.
  EXPECT_EQ(window.windowTitle(),
            CaptionBase("平成19年12月") + " - 3件中 1件表示");
}
