// The import screen as a window: its controls and layout, what it shows when
// opened for a month, what ImportMonth returns, the cell event and the
// month field's Enter key.

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QToolButton>

#include "billing_import_fixture.h"
#include "grid/list_grid_model.h"
#include "screens/common/up_down_arrows.h"

// Drives the billing import window as a user would and checks geometry, focus order, messages and
// the result of a showing. Each test first fills the database through the fixture, then builds or
// opens the window, because the list is read when a search runs or the screen opens. Positions are
// given in layout units and converted with the window's own resolution, so the window must exist
// before any conversion. Messages go to the fixture's platform object, which gathers them over a
// whole test, so the expected counts and indexes include what earlier steps said.
class ImportScreenTest : public BillingImportTest {
 protected:
  // Layout units are 1/1440 inch. At 96 dpi, 60 units become 60 * 96 / 1440 = 4 pixels and 1335
  // units become 89. Each value is rounded on its own, so px(a) + px(b) can differ from px(a + b)
  // by a pixel.
  int px(int units) const { return qRound(units * window_->logicalDpiX() / 1440.0); }
  int py(int units) const { return qRound(units * window_->logicalDpiY() / 1440.0); }

  // The new size may arrive only after events have run, so this waits for it before any geometry
  // is read. A timeout is recorded as a failure but does not stop the test.
  void resizeTo(int width, int height) {
    window_->resize(width, height);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window_->size() == QSize(width, height); }));
  }
};

TEST_F(ImportScreenTest, ControlsSitAtTheirPlacesWithTheirNames) {
  window_ = std::make_unique<BillingImportWindow>();
  EXPECT_EQ(window_->windowTitle(), "請求額確認・取込");
  EXPECT_TRUE(window_->isModal());
  struct Place {
    QWidget* widget;
    QString caption;
    int left, top, width, height;  // layout units
  };
  // Captions are compared only for buttons and labels; for the other widgets the text is left
  // empty and serves just as the trace.
  const QList<Place> places = {
      {window_->closeButton(), "戻る(&R)", 60, 60, 1215, 615},
      {window_->exportButton(), "Excel保存(&X)", 6300, 60, 1335, 615},
      {window_->searchButton(), "検索(&F)", 10140, 60, 1335, 615},
      {window_->importButton(), "取込(&I)", 11340, 60, 1335, 615},
      {window_->monthLabel(), "請求年月", 120, 780, 1215, 255},
      {window_->monthField(), "", 1320, 720, 1515, 315},
      {window_->monthArrows(), "", 2580, 720, 240, 315},
      {window_->patientCodeLabel(), "利用者コード", 120, 1200, 1215, 255},
      {window_->patientCodeFilter(), "", 1320, 1140, 2115, 315},
      {window_->kanaLabel(), "ふりがな", 120, 1560, 1155, 255},
      {window_->kanaFilter(), "", 1320, 1500, 2115, 315},
      {window_->list(), "", 60, 2280, 12615, 6135},
  };
  for (const Place& p : places) {
    SCOPED_TRACE(p.caption.toStdString());
    // Read before show(), so the controls must already have their places once the window is
    // constructed.
    const QRect g = p.widget->geometry();
    // The buttons on the right and the grid follow the window's width.
    if (!qobject_cast<QPushButton*>(p.widget) || p.widget == window_->closeButton())
      EXPECT_EQ(g.x(), px(p.left));
    EXPECT_EQ(g.y(), py(p.top));
    if (p.widget != window_->list()) {
      EXPECT_EQ(g.size(), QSize(px(p.width), py(p.height)));
    }
    if (auto* button = qobject_cast<QAbstractButton*>(p.widget)) EXPECT_EQ(button->text(), p.caption);
    if (auto* label = qobject_cast<QLabel*>(p.widget)) EXPECT_EQ(label->text(), p.caption);
  }
  EXPECT_EQ(window_->monthLabel()->buddy(), window_->monthField());
  EXPECT_EQ(window_->patientCodeLabel()->buddy(), window_->patientCodeFilter());
  EXPECT_EQ(window_->kanaLabel()->buddy(), window_->kanaFilter());
  EXPECT_FALSE(window_->list()->accessibleName().isEmpty());
  EXPECT_FALSE(window_->monthArrows()->upButton()->accessibleName().isEmpty());
  EXPECT_FALSE(window_->monthArrows()->downButton()->accessibleName().isEmpty());
  EXPECT_EQ(window_->detailButton()->text(), "詳細(&E)");

  window_->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  // Children of a window that is not shown are never visible, so this check means something only
  // after show().
  for (QWidget* hidden : {static_cast<QWidget*>(window_->detailButton()),
                          static_cast<QWidget*>(window_->birthDateLabel()),
                          static_cast<QWidget*>(window_->birthDateField())})
    EXPECT_FALSE(hidden->isVisible());
  EXPECT_EQ(window_->size(), QSize(px(12705), py(8475)));
  // A distance of 2 pixels is accepted because the centre of a rectangle is rounded to whole
  // pixels.
  const QPoint screenCentre = window_->screen()->availableGeometry().center();
  EXPECT_LE((window_->geometry().center() - screenCentre).manhattanLength(), 2);

  // Tab goes from the top left to the list.
  QList<QWidget*> order;
  // The focus chain is a ring that also holds hidden widgets and ones Tab does not reach. The
  // inner loop steps over those, so the window has to be visible here, or no widget would qualify
  // and the loop would not end.
  QWidget* widget = window_->closeButton();
  for (int i = 0; i < 8; ++i, widget = widget->nextInFocusChain()) {
    while (!(widget->focusPolicy() & Qt::TabFocus) || !widget->isVisible())
      widget = widget->nextInFocusChain();
    order << widget;
  }
  EXPECT_EQ(order, QList<QWidget*>({window_->closeButton(), window_->exportButton(), window_->searchButton(),
                                    window_->importButton(), window_->monthField(), window_->patientCodeFilter(),
                                    window_->kanaFilter(), window_->list()}));

  // The Excel button asks for a file (here cancelled) and says nothing.
  window_->exportButton()->click();
  EXPECT_EQ(platform_.saveFilters.size(), 1);
  EXPECT_TRUE(platform_.messages.isEmpty());

  // Only the tick can be changed in the list.
  const QAbstractItemModel* model = window_->list()->model();
  ASSERT_EQ(model->columnCount(), 18);
  // An empty list has no valid index in row 0, so one blank row is made before the flags are read.
  window_->list()->setMaxRows(1);
  for (int col = 0; col < model->columnCount(); ++col) {
    const Qt::ItemFlags flags = model->flags(model->index(0, col));
    EXPECT_FALSE(flags & Qt::ItemIsEditable) << col;
    EXPECT_EQ(bool(flags & Qt::ItemIsUserCheckable), col == 0) << col;
  }
}

TEST_F(ImportScreenTest, ResizingKeepsTheGridsMarginsAndTheButtonsAtTheRight) {
  window_ = std::make_unique<BillingImportWindow>();
  window_->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  for (const QSize size : {QSize(900, 600), QSize(1500, 900)}) {
    SCOPED_TRACE(size.width());
    resizeTo(size.width(), size.height());
    // The three buttons are checked as a chain from the right edge. At 96 dpi and a width of 900,
    // the import button ends at 896 and starts at 807, the search button ends at 803 and starts at
    // 714, and the Excel button ends at 710.
    const QRect excel = window_->exportButton()->geometry();
    const QRect search = window_->searchButton()->geometry();
    const QRect import = window_->importButton()->geometry();
    EXPECT_EQ(import.x() + import.width(), size.width() - px(60));
    EXPECT_EQ(search.x() + search.width() + px(60), import.x());
    EXPECT_EQ(excel.x() + excel.width() + px(60), search.x());
    EXPECT_EQ(window_->closeButton()->x(), px(60));
    const QRect list = window_->list()->geometry();
    EXPECT_EQ(QPoint(list.x(), list.y()), QPoint(px(60), py(2280)));
    // QRect::right() is x + width - 1, hence the extra 1: at 96 dpi and a width of 900, right() is
    // 895 and the margin 4.
    EXPECT_EQ(size.width() - list.right() - 1, px(60));
    EXPECT_EQ(size.height() - list.bottom() - 1, py(60));
  }
  // Lower than the controls above the grid: the grid keeps its height, the
  // buttons still follow the width, and nothing is said.
  const int heightBefore = window_->list()->height();
  resizeTo(700, 100);
  EXPECT_EQ(window_->list()->size(), QSize(700 - 2 * px(60), heightBefore));
  EXPECT_EQ(window_->importButton()->geometry().right() + 1, 700 - px(60));
  EXPECT_TRUE(platform_.messages.isEmpty());
}

TEST_F(ImportScreenTest, OpensForTheMonthGivenAndReportsWhetherAnImportStoredRows) {
  addPatient({.id = 1});
  addBilling(1, "P1", "2007/12/01", "2007/11/01", "1200");

  // Closed at once.
  QString shownMonth;
  // Starts at -1 so that a callback that never ran cannot pass for an empty list.
  int shownRows = -1;
  EXPECT_FALSE(showScreen(QDate(2007, 12, 1), [&](BillingImportWindow& screen) {
    shownMonth = screen.monthField()->text();
    shownRows = screen.list()->maxRows();
    EXPECT_TRUE(screen.isVisible());
  }));
  EXPECT_EQ(shownMonth, "平成19年12月");
  EXPECT_EQ(shownRows, 1);

  // Declined.
  EXPECT_FALSE(showScreen(QDate(2007, 12, 1), [&](BillingImportWindow&) { pressImport(MsgAnswer::No); }));
  EXPECT_TRUE(seikyuRows().isEmpty());

  // Two imports, the second failing: something was stored.
  EXPECT_TRUE(showScreen(QDate(2007, 12, 1), [&](BillingImportWindow&) {
    pressImport();
    // The condition holds for every row, so the second import fails at its first insert. The
    // result must still be true, since it covers the whole showing and not just the last import.
    refuseSeikyuInserts("1 = 1");
    pressImport();
    allowSeikyuInserts();
  }));
  // The first message is the question from the declined showing, so it is skipped.
  EXPECT_EQ(platform_.messageTexts().mid(1),
            QStringList({"行が選択されていません。すべての行を取り込みますか？",
                         "1件の請求情報を取り込みました。",
                         "行が選択されていません。すべての行を取り込みますか？",
                         "更新中にエラーが発生しました。"}));

  // The flag starts again false with every showing.
  EXPECT_FALSE(showScreen(QDate(2007, 12, 1), [](BillingImportWindow&) {}));
}

TEST_F(ImportScreenTest, PickingABilledAmountCellNamesTheRowAndAmount) {
  addPatient({.id = 1});
  addPatient({.id = 2, .familyKana = "よしだ"});
  addBilling(1, "P1", "2007/12/01", "2007/11/01", "8000");
  addBilling(2, "P1", "2007/12/01", "2007/11/01", "12345", "100");
  openScreen();
  ListGrid& list = grid();
  const int careAmountCol = list.colFromId("careAmount");
  // Arguments are column, then row, both counted from 1. Row 0 is no data row, and the other two
  // picks hit columns that do not react.
  emit list.cellPicked(careAmountCol, 0);
  emit list.cellPicked(list.colFromId("selfPay"), 2);
  emit list.cellPicked(list.colFromId("patientName"), 2);
  EXPECT_TRUE(platform_.messages.isEmpty());

  // The message takes the care amount as plain digits, without the self-pay 100 of the same claim.
  emit list.cellPicked(careAmountCol, 2);
  ASSERT_EQ(platform_.messages.size(), 1);
  EXPECT_EQ(platform_.messages[0].text, "2行目の請求額12345の明細を編集します");
  EXPECT_EQ(platform_.messages[0].icon, MsgIcon::None);
  EXPECT_EQ(platform_.messages[0].buttons, MsgButtons::Ok);
  EXPECT_TRUE(seikyuRows().isEmpty());
}

TEST_F(ImportScreenTest, EnterInTheMonthFieldWritesTheEraMonthOrWarns) {
  window_ = std::make_unique<BillingImportWindow>();
  window_->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  QLineEdit* field = window_->monthField();
  field->setText("2007/12/05");
  QTest::keyClick(field, Qt::Key_Return);
  // The day is dropped and the year becomes an era year: 2007 is Heisei 19.
  EXPECT_EQ(field->text(), "平成19年12月");
  EXPECT_TRUE(window_->isVisible());  // Enter does not close the screen

  field->setText("いつか");
  QTest::keyClick(field, Qt::Key_Return);
  // The rejected text stays in the field so that the user can correct it.
  EXPECT_EQ(field->text(), "いつか");
  // One message in all also proves that the valid date before it raised none.
  ASSERT_EQ(platform_.messages.size(), 1);
  EXPECT_EQ(platform_.messages[0].text, "年月を正しく入力してください");
  EXPECT_EQ(platform_.messages[0].icon, MsgIcon::Warning);
}

// At its opening size the list shows whole texts: two rows of one patient
// for October and November are told apart by 対象年月, and a long provider
// name is not cut.  With HOSEIKYU_SCREENSHOTS naming a folder the list is
// saved there as import_list.png to be looked at.
TEST_F(ImportScreenTest, AtItsOpeningSizeTheListShowsWholeServiceMonthsAndProviderNames) {
  addPatient({.id = 1, .familyName = "長谷川", .firstName = QString("美津子")});
  addProvider("1234567890", "通所リハビリテーション陽だまり");
  addBilling(1, "1234567890", "2007/12/01", "2007/10/01", "12000", "1500");
  addBilling(1, "1234567890", "2007/12/01", "2007/11/01", "987654321");
  window_ = std::make_unique<BillingImportWindow>();
  const QSize openingSize = window_->size();
  window_->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  search("平成19年12月");
  // The widths below count only at the opening size, so the test stops if showing or searching has
  // changed it.
  ASSERT_EQ(window_->size(), openingSize);
  ASSERT_EQ(grid().maxRows(), 2);
  // Sorted because the order of the two rows is not what is tested here.
  QStringList serviceMonths = column("serviceMonth");
  serviceMonths.sort();
  EXPECT_EQ(serviceMonths, QStringList({"平成19年10月", "平成19年11月"}));

  ListGrid& list = grid();
  // Item views keep this margin free on both sides of a cell's text, so the room below is the
  // column width less twice the margin.
  const int margin = list.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1;
  for (const char* columnId : {"serviceMonth", "providerName", "patientName", "kana", "careAmount", "total"}) {
    // colFromId counts from 1, while the model and columnWidth count from 0.
    const int col = list.colFromId(columnId) - 1;
    for (int row = 0; row < 2; ++row) {
      const QString text = list.gridModel()->displayText(row, col);
      const int room = list.columnWidth(col) - 2 * margin;
      // elidedText returns the text unchanged when it fits, so equality means nothing was cut.
      EXPECT_EQ(list.fontMetrics().elidedText(text, Qt::ElideRight, room), text)
          << columnId << " row " << row + 1;
    }
  }
  const QString folder = qEnvironmentVariable("HOSEIKYU_SCREENSHOTS");
  if (folder.isEmpty()) return;
  // Scrolled as far right as the user would to read the amounts.
  list.scrollTo(list.gridModel()->index(0, list.colFromId("total") - 1));
  // save() returns false when the file cannot be written, for example when the folder does not
  // exist, and the test then fails.
  EXPECT_TRUE(window_->grab().save(folder + "/import_list.png"));
}
