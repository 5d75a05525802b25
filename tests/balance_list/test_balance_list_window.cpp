// The window itself: what it shows when it opens, where its controls sit at
// any width, the month field and the buttons that do not touch the list.

#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include "balance_list_fixture.h"
#include "core/billing_month.h"
#include "screens/common/up_down_arrows.h"

class BalanceListWindowTest : public BalanceListTest {
 protected:
  int px(int units) const { return qRound(units * window_->logicalDpiX() / 1440.0); }
  int py(int units) const { return qRound(units * window_->logicalDpiY() / 1440.0); }

  FrmZandaka& showNormal() {
    window_ = std::make_unique<FrmZandaka>();
    window_->show();
    window_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    return *window_;
  }

  void resizeTo(int width, int height) {
    window_->resize(width, height);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window_->size() == QSize(width, height); }));
  }
};

TEST_F(BalanceListWindowTest, OpensOnTheCurrentMonthWithEmptyFiltersAndZeroRowsHidden) {
  const QDate month = ToMonthStart("");
  const QString monthText = month.toString("yyyy/MM/dd");
  addPatient({.id = 1, .firstKana = "あ"});
  addPatient({.id = 2, .firstKana = "い"});
  addBalance(2, monthText, "0", "1200", "0", "1200");

  window_ = std::make_unique<FrmZandaka>();

  const QString eraMonth = FormatEraMonth(monthText);
  EXPECT_EQ(window_->Text1(3)->text(), eraMonth);
  EXPECT_EQ(window_->Text1(0)->text(), "");
  EXPECT_EQ(window_->Text1(1)->text(), "");
  EXPECT_TRUE(window_->chkShow0()->isChecked());
  EXPECT_EQ(window_->ListMonth(), month);
  EXPECT_EQ(grid().maxRows(), 2);
  EXPECT_TRUE(hidden(1));
  EXPECT_FALSE(hidden(2));
  EXPECT_EQ(window_->windowTitle(), CaptionBase(eraMonth) + " - 2件中 1件表示");
}

TEST_F(BalanceListWindowTest, ControlsSitAtTheirPlacesWithTheirCaptions) {
  window_ = std::make_unique<FrmZandaka>();
  struct Place {
    QWidget* widget;
    QString caption;
    int left, top, width, height;  // layout units; left -1: set from the right edge
  };
  const QList<Place> places = {
      {window_->cmdClose(), "終了(&Q)", 60, 60, 1215, 615},
      {window_->cmdJob(3), "Excel保存(&X)", -1, 60, 1335, 615},
      {window_->cmdJob(4), "ホロネア取込(&I)", -1, 60, 1335, 615},
      {window_->cmdJob(1), "検索(&F)", -1, 60, 1335, 615},
      {window_->Label1(3), "請求年月", 120, 780, 1215, 255},
      {window_->Text1(3), "", 1320, 720, 1515, 315},
      {window_->UpDown1(), "", 2580, 720, 240, 315},
      {window_->paymentDateLabel(), "入金日", 3000, 780, 735, 255},
      {window_->paymentDateField(), "", 3735, 720, 2115, 315},
      {window_->Label1(0), "利用者コード", 120, 1200, 1215, 255},
      {window_->Text1(0), "", 1320, 1140, 2115, 315},
      {window_->Label1(1), "ふりがな", 120, 1560, 1155, 255},
      {window_->Text1(1), "", 1320, 1500, 2115, 315},
      {window_->chkShow0(), "金額が0の行は表示しない", 120, 1920, 2415, 255},
      {window_->fpsList(), "", 60, 2280, -1, -1},
  };
  for (const Place& p : places) {
    ASSERT_NE(p.widget, nullptr) << p.caption.toStdString();
    SCOPED_TRACE(p.caption.isEmpty() ? p.widget->metaObject()->className() : p.caption.toStdString());
    const QRect g = p.widget->geometry();
    if (p.left >= 0) EXPECT_EQ(g.x(), px(p.left));
    EXPECT_EQ(g.y(), py(p.top));
    if (p.width >= 0) EXPECT_EQ(g.width(), px(p.width));
    if (p.height >= 0) EXPECT_EQ(g.height(), py(p.height));
    if (auto* button = qobject_cast<QAbstractButton*>(p.widget)) EXPECT_EQ(button->text(), p.caption);
    if (auto* label = qobject_cast<QLabel*>(p.widget)) EXPECT_EQ(label->text(), p.caption);
  }
  // The arrows cover the right end of the month field.
  const QRect field = window_->Text1(3)->geometry();
  const QRect arrows = window_->UpDown1()->geometry();
  EXPECT_TRUE(field.contains(arrows.topLeft()) && field.contains(arrows.bottomRight()));
  EXPECT_GT(arrows.left(), field.center().x());
  EXPECT_EQ(window_->UpDown1()->upButton()->arrowType(), Qt::UpArrow);
  EXPECT_EQ(window_->UpDown1()->downButton()->arrowType(), Qt::DownArrow);

  // Restored, the inner area is 12705 x 8475 units, centred on the screen.
  EXPECT_EQ(window_->size(), QSize(px(12705), py(8475)));
  const QPoint screenCentre = window_->screen()->availableGeometry().center();
  EXPECT_LE((window_->geometry().center() - screenCentre).manhattanLength(), 2);
}

TEST_F(BalanceListWindowTest, ButtonsAndGridFollowTheWindowWidth) {
  showNormal();
  for (const QSize size : {QSize(900, 600), QSize(1500, 900)}) {
    SCOPED_TRACE(size.width());
    resizeTo(size.width(), size.height());
    const QRect excel = window_->cmdJob(3)->geometry();
    const QRect import = window_->cmdJob(4)->geometry();
    const QRect search = window_->cmdJob(1)->geometry();
    EXPECT_EQ(search.x() + search.width(), size.width() - px(60));
    EXPECT_EQ(import.x() + import.width() + px(60), search.x());
    EXPECT_EQ(excel.x() + excel.width() + px(60), import.x());
    const QRect list = window_->fpsList()->geometry();
    EXPECT_EQ(list.x(), px(60));
    EXPECT_EQ(list.y(), py(2280));
    EXPECT_EQ(size.width() - (list.x() + list.width()), px(60));
    EXPECT_EQ(size.height() - (list.y() + list.height()), py(60));
  }

  // Too low for a positive grid height: the grid keeps its last height.
  const int heightBefore = window_->fpsList()->height();
  resizeTo(100, 100);
  EXPECT_EQ(window_->fpsList()->size(), QSize(100 - 2 * px(60), heightBefore));
}

TEST_F(BalanceListWindowTest, TheMonthFieldStepsAndTidiesWithoutReloading) {
  addPatient({.id = 1});
  addBalance(1, "2007/12/01", "0", "900", "0", "900");
  showNormal();
  search("平成19年12月");
  const QString caption = window_->windowTitle();
  QLineEdit* field = window_->Text1(3);
  auto leaveField = [&] {
    field->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
    window_->Text1(0)->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !field->hasFocus(); }));
  };

  window_->UpDown1()->upButton()->click();
  EXPECT_EQ(field->text(), "平成20年1月");
  window_->UpDown1()->downButton()->click();
  window_->UpDown1()->downButton()->click();
  EXPECT_EQ(field->text(), "平成19年11月");

  field->setText("2007/12/05");
  QTest::keyClick(field, Qt::Key_Return);
  EXPECT_EQ(field->text(), "2007/12/05");
  leaveField();
  EXPECT_EQ(field->text(), "平成19年12月");

  field->setText("");
  leaveField();
  EXPECT_EQ(field->text(), FormatEraMonth(""));

  field->setText("いつか");
  window_->UpDown1()->upButton()->click();
  EXPECT_EQ(field->text(), "いつか");

  EXPECT_EQ(window_->windowTitle(), caption);
  EXPECT_EQ(window_->ListMonth(), QDate(2007, 12, 1));
  EXPECT_EQ(amounts(1), QStringList({"0", "900", "0", "900"}));
  EXPECT_TRUE(platform_.messages.isEmpty());
}

TEST_F(BalanceListWindowTest, SearchLoadsTheFieldsAsTheyAreNow) {
  addPatient({.id = 1, .code = "A1", .firstKana = "あ"});
  addPatient({.id = 2, .code = "B2", .firstKana = "い"});
  addBalance(1, "2007/11/01", "0", "100", "0", "100");
  addBalance(2, "2008/01/01", "0", "200", "0", "200");
  showNormal();
  window_->Text1(3)->setText("平成19年12月");
  window_->cmdJob(1)->click();
  EXPECT_EQ(column("PAT_CD"), QStringList({"A1", "B2"}));
  EXPECT_EQ(window_->windowTitle(), CaptionBase("平成19年12月") + " - 2件中 1件表示");

  window_->UpDown1()->upButton()->click();
  window_->Text1(0)->setText("B");
  window_->cmdJob(1)->click();
  EXPECT_EQ(column("PAT_CD"), QStringList({"B2"}));
  EXPECT_EQ(window_->ListMonth(), QDate(2008, 1, 1));
  EXPECT_EQ(window_->windowTitle(), CaptionBase("平成20年1月") + " - 1件中 1件表示");

  // The access key leaves the month field as a click does.
  QLineEdit* field = window_->Text1(3);
  field->setFocus();
  EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
  field->setText("2007/12/05");
  window_->Text1(0)->clear();
  QTest::keyClick(field, Qt::Key_F, Qt::AltModifier);
  // The access key's click comes after the button's short pressed look.
  EXPECT_TRUE(QTest::qWaitFor([&] { return window_->ListMonth() == QDate(2007, 12, 1); }));
  EXPECT_EQ(field->text(), "平成19年12月");
  EXPECT_EQ(window_->windowTitle(), CaptionBase("平成19年12月") + " - 2件中 1件表示");
}

TEST_F(BalanceListWindowTest, ExcelButtonAsksForAFileAndCloseButtonClosesTheWindow) {
  showNormal();
  window_->cmdJob(3)->click();  // the scripted dialog is cancelled
  EXPECT_EQ(platform_.saveFilters.size(), 1);
  EXPECT_TRUE(platform_.messages.isEmpty());

  window_->cmdClose()->click();
  EXPECT_FALSE(window_->isVisible());
}

// A screen reader names each field by its label and each arrow by what it
// does; Tab walks the screen from the top left to the list.
TEST_F(BalanceListWindowTest, ControlsAreNamedAndTabFollowsTheScreen) {
  showNormal();
  auto accessibleName = [](QObject* object) {
    return QAccessible::queryAccessibleInterface(object)->text(QAccessible::Name);
  };
  for (int index : {3, 0, 1})
    EXPECT_EQ(accessibleName(window_->Text1(index)), window_->Label1(index)->text());
  EXPECT_EQ(accessibleName(window_->paymentDateField()), "入金日");
  EXPECT_EQ(accessibleName(window_->UpDown1()->upButton()), "翌月");
  EXPECT_EQ(accessibleName(window_->UpDown1()->downButton()), "前月");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(window_.get())->role(), QAccessible::Window);
  EXPECT_EQ(accessibleName(window_.get()), window_->windowTitle());

  // The additions' buttons sit between 終了 and the jobs, in slot order.
  QList<QWidget*> order = {window_->cmdClose()};
  for (int slot = 0; slot < 10; ++slot)
    if (QPushButton* addition = window_->cmdAddition(slot)) order << addition;
  order << window_->cmdJob(3) << window_->cmdJob(4) << window_->cmdJob(1) << window_->Text1(3)
        << window_->paymentDateField() << window_->Text1(0) << window_->Text1(1)
        << window_->chkShow0() << window_->fpsList();
  order.first()->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return order.first()->hasFocus(); }));
  for (int i = 1; i < order.size(); ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), order[i]) << i;
  }
  // In the grid Tab moves between cells; Ctrl+Tab leaves it either way.
  QTest::keyClick(window_->fpsList(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), window_->fpsList());
  QTest::keyClick(window_->fpsList(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(QApplication::focusWidget(), window_->chkShow0());
  window_->fpsList()->setFocus();
  QTest::keyClick(window_->fpsList(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(QApplication::focusWidget(), window_->cmdClose());
}
