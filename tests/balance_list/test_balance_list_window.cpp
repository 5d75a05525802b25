// The window itself: what it shows when it opens, where its controls sit at
// any width, the month field and the buttons that do not touch the list.

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <QComboBox>

#include "balance_list_fixture.h"
#include "core/billing_month.h"
#include "screens/common/up_down_arrows.h"

// Adds what layout and focus tests need: conversion from layout units to pixels, a window that is
// really active, and a resize that has taken effect before anything is measured.
class BalanceListWindowTest : public BalanceListTest {
 protected:
  // There are 1440 layout units to an inch, so at 96 dpi 60 units are 4 pixels and 1215 are 81.
  // Horizontal and vertical resolution are kept apart because they may differ.
  int px(int units) const { return qRound(units * window_->logicalDpiX() / 1440.0); }
  int py(int units) const { return qRound(units * window_->logicalDpiY() / 1440.0); }

  // Replaces window_ with a new window and waits until it is active. Without activation,
  // setFocus() would not give a control the keyboard focus and the hasFocus() waits would time
  // out.
  BalanceListWindow& showNormal() {
    window_ = std::make_unique<BalanceListWindow>();
    window_->show();
    window_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    return *window_;
  }

  // The window system may apply a new size later, so the geometry is not read until the size has
  // arrived.
  void resizeTo(int width, int height) {
    window_->resize(width, height);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window_->size() == QSize(width, height); }));
  }
};

// The expected month is worked out when the test runs, so it holds on whatever date that is.
TEST_F(BalanceListWindowTest, OpensOnTheCurrentMonthWithEmptyFiltersAndZeroRowsHidden) {
  const QDate month = ToMonthStart("");
  const QString monthText = month.toString("yyyy/MM/dd");
  // Patient 1 gets no balance and becomes the hidden zero row; patient 2 owes 1200 and stays
  // visible.
  addPatient({.id = 1, .firstKana = "あ"});
  addPatient({.id = 2, .firstKana = "い"});
  addBalance(2, monthText, "0", "1200", "0", "1200");

  // The window is never shown here: constructing it is enough to load the list.
  window_ = std::make_unique<BalanceListWindow>();

  const QString eraMonth = FormatEraMonth(monthText);
  EXPECT_EQ(window_->monthField()->text(), eraMonth);
  EXPECT_EQ(window_->patientCodeFilter()->text(), "");
  EXPECT_EQ(window_->kanaFilter()->text(), "");
  EXPECT_TRUE(window_->hideZeroRowsBox()->isChecked());
  EXPECT_EQ(window_->ListMonth(), month);
  // maxRows() counts the hidden row too, which is why the caption reads 2件中 1件表示.
  EXPECT_EQ(grid().maxRows(), 2);
  EXPECT_TRUE(hidden(1));
  EXPECT_FALSE(hidden(2));
  EXPECT_EQ(window_->windowTitle(), CaptionBase(eraMonth) + " - 2件中 1件表示");
}

TEST_F(BalanceListWindowTest, ControlsSitAtTheirPlacesWithTheirCaptions) {
  window_ = std::make_unique<BalanceListWindow>();
  struct Place {
    QWidget* widget;
    QString caption;
    int left, top, width, height;  // layout units; left -1: set from the right edge
  };
  // Positions are in layout units. The three buttons with left -1 are checked against the right
  // edge in the width test, and the list's -1 sizes follow the window.
  const QList<Place> places = {
      {window_->closeButton(), "終了(&Q)", 60, 60, 1215, 615},
      {window_->exportButton(), "Excel保存(&X)", -1, 60, 1335, 615},
      {window_->importButton(), "ホロネア取込(&I)", -1, 60, 1335, 615},
      {window_->searchButton(), "検索(&F)", -1, 60, 1335, 615},
      {window_->monthLabel(), "請求年月", 120, 780, 1215, 255},
      {window_->monthField(), "", 1320, 720, 1515, 315},
      {window_->monthArrows(), "", 2580, 720, 240, 315},
      {window_->paymentDateLabel(), "入金日", 3000, 780, 735, 255},
      {window_->paymentDateField(), "", 3735, 720, 2115, 315},
      {window_->patientCodeLabel(), "利用者コード", 120, 1200, 1215, 255},
      {window_->patientCodeFilter(), "", 1320, 1140, 2115, 315},
      {window_->kanaLabel(), "ふりがな", 120, 1560, 1155, 255},
      {window_->kanaFilter(), "", 1320, 1500, 2115, 315},
      {window_->hideZeroRowsBox(), "金額が0の行は表示しない", 120, 1920, 2415, 255},
      {window_->list(), "", 60, 2280, -1, -1},
  };
  for (const Place& p : places) {
    // Stops here on a missing control, since the lines below dereference it.
    ASSERT_NE(p.widget, nullptr) << p.caption.toStdString();
    SCOPED_TRACE(p.caption.isEmpty() ? p.widget->metaObject()->className() : p.caption.toStdString());
    const QRect g = p.widget->geometry();
    if (p.left >= 0) EXPECT_EQ(g.x(), px(p.left));
    EXPECT_EQ(g.y(), py(p.top));
    if (p.width >= 0) EXPECT_EQ(g.width(), px(p.width));
    if (p.height >= 0) EXPECT_EQ(g.height(), py(p.height));
    // The check box is a button to Qt as well, so its caption is compared here. The input fields
    // are neither button nor label, and their empty caption is not compared.
    if (auto* button = qobject_cast<QAbstractButton*>(p.widget)) EXPECT_EQ(button->text(), p.caption);
    if (auto* label = qobject_cast<QLabel*>(p.widget)) EXPECT_EQ(label->text(), p.caption);
  }
  // The arrows cover the right end of the month field.
  const QRect field = window_->monthField()->geometry();
  // In layout units the arrows span 2580 to 2820, inside the field's 1320 to 2835, with the same
  // top and height.
  const QRect arrows = window_->monthArrows()->geometry();
  EXPECT_TRUE(field.contains(arrows.topLeft()) && field.contains(arrows.bottomRight()));
  EXPECT_GT(arrows.left(), field.center().x());
  EXPECT_EQ(window_->monthArrows()->upButton()->arrowType(), Qt::UpArrow);
  EXPECT_EQ(window_->monthArrows()->downButton()->arrowType(), Qt::DownArrow);

  // Restored, the inner area is 12705 x 8475 units, centred on the screen.
  EXPECT_EQ(window_->size(), QSize(px(12705), py(8475)));
  // Two pixels of tolerance allow for rounding when the window is centred.
  const QPoint screenCentre = window_->screen()->availableGeometry().center();
  EXPECT_LE((window_->geometry().center() - screenCentre).manhattanLength(), 2);
}

// The buttons are placed from the right edge, each 60 units from its neighbour. At 96 dpi and a
// width of 900, search ends at 896 and starts at 807, import ends at 803 and starts at 714, and
// export ends at 710.
TEST_F(BalanceListWindowTest, ButtonsAndGridFollowTheWindowWidth) {
  showNormal();
  for (const QSize size : {QSize(900, 600), QSize(1500, 900)}) {
    SCOPED_TRACE(size.width());
    resizeTo(size.width(), size.height());
    const QRect excel = window_->exportButton()->geometry();
    const QRect import = window_->importButton()->geometry();
    const QRect search = window_->searchButton()->geometry();
    // x() + width() is used because QRect::right() is one pixel less than the true edge.
    EXPECT_EQ(search.x() + search.width(), size.width() - px(60));
    EXPECT_EQ(import.x() + import.width() + px(60), search.x());
    EXPECT_EQ(excel.x() + excel.width() + px(60), import.x());
    const QRect list = window_->list()->geometry();
    EXPECT_EQ(list.x(), px(60));
    EXPECT_EQ(list.y(), py(2280));
    EXPECT_EQ(size.width() - (list.x() + list.width()), px(60));
    EXPECT_EQ(size.height() - (list.y() + list.height()), py(60));
  }

  // Too low for a positive grid height: the grid keeps its last height.
  const int heightBefore = window_->list()->height();
  // At 96 dpi the list starts at 152 pixels, below the bottom of a window 100 high, so the
  // computed height would be negative. The width still follows the window.
  resizeTo(100, 100);
  EXPECT_EQ(window_->list()->size(), QSize(100 - 2 * px(60), heightBefore));
}

// Editing the month must not touch the loaded list, so caption, ListMonth() and amounts are
// compared at the end, after all the edits.
TEST_F(BalanceListWindowTest, TheMonthFieldStepsAndTidiesWithoutReloading) {
  addPatient({.id = 1});
  addBalance(1, "2007/12/01", "0", "900", "0", "900");
  showNormal();
  search("平成19年12月");
  const QString caption = window_->windowTitle();
  QLineEdit* field = window_->monthField();
  // Moves the focus into the field and out again, because leaving it is what tidies the text. The
  // waits make sure that each focus change has happened before the text is read.
  auto leaveField = [&] {
    field->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    window_->patientCodeFilter()->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !field->hasFocus(); }));
  };

  // One step up from 平成19年12月 crosses into the next year, and two steps down lead back past
  // December to November.
  window_->monthArrows()->upButton()->click();
  EXPECT_EQ(field->text(), "平成20年1月");
  window_->monthArrows()->downButton()->click();
  window_->monthArrows()->downButton()->click();
  EXPECT_EQ(field->text(), "平成19年11月");

  field->setText("2007/12/05");
  // Return does not tidy the text; it stays as typed until the focus leaves.
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(field->text(), "2007/12/05");
  leaveField();
  EXPECT_EQ(field->text(), "平成19年12月");

  // An empty field does not stay empty: leaving it fills in the month that FormatEraMonth() gives
  // for an empty text.
  field->setText("");
  leaveField();
  EXPECT_EQ(field->text(), FormatEraMonth(""));

  // Text that is not a month cannot be stepped, so the arrow leaves it alone and no message
  // appears.
  field->setText("いつか");
  window_->monthArrows()->upButton()->click();
  EXPECT_EQ(field->text(), "いつか");

  EXPECT_EQ(window_->windowTitle(), caption);
  EXPECT_EQ(window_->ListMonth(), QDate(2007, 12, 1));
  EXPECT_EQ(amounts(1), QStringList({"0", "900", "0", "900"}));
  EXPECT_TRUE(platform_.messages.isEmpty());
}

TEST_F(BalanceListWindowTest, SearchLoadsTheFieldsAsTheyAreNow) {
  addPatient({.id = 1, .code = "A1", .firstKana = "あ"});
  addPatient({.id = 2, .code = "B2", .firstKana = "い"});
  // For December, patient 1 shows the carry of 100 from November, while patient 2 has nothing but
  // a January row and is a hidden zero row. Both are listed, one is displayed.
  addBalance(1, "2007/11/01", "0", "100", "0", "100");
  addBalance(2, "2008/01/01", "0", "200", "0", "200");
  showNormal();
  window_->monthField()->setText("平成19年12月");
  window_->searchButton()->click();
  EXPECT_EQ(column("patientCode"), QStringList({"A1", "B2"}));
  EXPECT_EQ(window_->windowTitle(), CaptionBase("平成19年12月") + " - 2件中 1件表示");

  // The arrow and the filter take effect with the click on search: the month becomes January 2008,
  // where patient 2 has a row of its own.
  window_->monthArrows()->upButton()->click();
  window_->patientCodeFilter()->setText("B");
  window_->searchButton()->click();
  EXPECT_EQ(column("patientCode"), QStringList({"B2"}));
  EXPECT_EQ(window_->ListMonth(), QDate(2008, 1, 1));
  EXPECT_EQ(window_->windowTitle(), CaptionBase("平成20年1月") + " - 1件中 1件表示");

  // The access key leaves the month field as a click does.
  QLineEdit* field = window_->monthField();
  field->setFocus();
  EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
  field->setText("2007/12/05");
  window_->patientCodeFilter()->clear();
  // Alt+F is the access key in 検索(&F). It is sent while the month field still has the focus and
  // holds untidied text, so the field must be tidied as part of the search.
  QTest::keyClick(field, Qt::Key_F, Qt::AltModifier);
  // The access key's click comes after the button's short pressed look.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window_->ListMonth() == QDate(2007, 12, 1); }));
  EXPECT_EQ(field->text(), "平成19年12月");
  EXPECT_EQ(window_->windowTitle(), CaptionBase("平成19年12月") + " - 2件中 1件表示");
}

TEST_F(BalanceListWindowTest, ExcelButtonAsksForAFileAndCloseButtonClosesTheWindow) {
  showNormal();
  window_->exportButton()->click();  // the scripted dialog is cancelled
  // One recorded filter means that the save dialog was asked for once; cancelling it must pass
  // without a message.
  EXPECT_EQ(platform_.saveFilters.size(), 1);
  EXPECT_TRUE(platform_.messages.isEmpty());

  // The test still owns the window through window_, so closing has to hide it without deleting it.
  window_->closeButton()->click();
  EXPECT_FALSE(window_->isVisible());
}

// A screen reader names each field by its label and each arrow by what it
// does; Tab walks the screen from the top left to the list.
TEST_F(BalanceListWindowTest, ControlsAreNamedAndTabFollowsTheScreen) {
  showNormal();
  // Reads the name that Qt offers to assistive technology, which can differ from any text visible
  // on the control.
  auto accessibleName = [](QObject* object) {
    return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
  };
  const std::pair<QLineEdit*, QLabel*> fields[] = {
      {window_->monthField(), window_->monthLabel()},
      {window_->patientCodeFilter(), window_->patientCodeLabel()},
      {window_->kanaFilter(), window_->kanaLabel()}};
  // The expected name is read from the label itself, so the two cannot drift apart unnoticed.
  for (const auto& [field, label] : fields) EXPECT_EQ(accessibleName(field), label->text());
  EXPECT_EQ(accessibleName(window_->paymentDateField()), "入金日");
  EXPECT_EQ(accessibleName(window_->monthArrows()->upButton()), "翌月");
  EXPECT_EQ(accessibleName(window_->monthArrows()->downButton()), "前月");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(window_.get())->role(), QAccessible::Window);
  EXPECT_EQ(accessibleName(window_.get()), window_->windowTitle());

  // The buttons that open the other screens sit between 終了 and the jobs.
  QList<QWidget*> order = {window_->closeButton(),      window_->checkButton(),
                           window_->statementsButton(), window_->ledgerCardButton(),
                           window_->arrearsButton(),    window_->debitButton()};
  // The list continues in the order Tab has to visit the controls and ends with the grid, where
  // plain Tab stops moving on.
  order << window_->exportButton() << window_->importButton() << window_->searchButton() << window_->monthField()
        << window_->paymentDateField() << window_->closingButton() << window_->transfersButton()
        << window_->patientCodeFilter() << window_->paymentMeansBox() << window_->kanaFilter()
        << window_->hideZeroRowsBox() << window_->list();
  order.first()->setFocus();
  // The keys below go to whichever widget has the focus, so the walk cannot start before the first
  // button has it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return order.first()->hasFocus(); }));
  for (int i = 1; i < order.size(); ++i) {
    // Tab is sent to the widget that really has the focus, so a control out of order shows up at
    // its own index.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), order[i]) << i;
  }
  // In the grid Tab moves between cells; Ctrl+Tab leaves it either way.
  QTest::keyClick(window_->list(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), window_->list());
  QTest::keyClick(window_->list(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), window_->hideZeroRowsBox());
  // The step before moved the focus back to the check box, so the grid needs it again. Going
  // forward from the last control then wraps round to the first, the close button.
  window_->list()->setFocus();
  QTest::keyClick(window_->list(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), window_->closeButton());
}
