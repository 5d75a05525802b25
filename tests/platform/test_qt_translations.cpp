// Qt's own texts: the desktop message box's buttons in Japanese once Qt's
// translations are installed, and in English on a machine without them.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <memory>

#include "platform/platform.h"
#include "platform/qt_translations.h"

namespace {

// Shows a desktop message box and returns its buttons' texts in sorted
// order, without access-key marks; answers with the first button.
QStringList buttonTextsOf(MsgButtons buttons) {
  QStringList texts;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box || !texts.isEmpty()) return;
    for (QAbstractButton* button : box->buttons()) {
      QString text = button->text();
      texts << text.remove(QRegularExpression("\\(&.\\)|&"));
    }
    box->buttons().first()->click();
  });
  poll.start(10);
  platform().messageBox(nullptr, "題", MsgIcon::Question, buttons, "本文");
  texts.sort();
  return texts;
}

}  // namespace

TEST(QtTranslations, MessageBoxButtonsReadJapanese) {
  if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + "/qtbase_ja.qm"))
    GTEST_SKIP() << "Qt's Japanese translations are not installed";
  std::unique_ptr<QTranslator> japanese(InstallQtJapaneseTranslations());
  ASSERT_NE(japanese, nullptr);
  const QList<std::pair<MsgButtons, QStringList>> cases = {
      {MsgButtons::Ok, {"OK"}},
      {MsgButtons::OkCancel, {"OK", "キャンセル"}},
      {MsgButtons::YesNo, {"はい", "いいえ"}},
      {MsgButtons::YesNoCancel, {"はい", "いいえ", "キャンセル"}},
  };
  for (const auto& [buttons, texts] : cases) {
    QStringList expected = texts;
    expected.sort();
    EXPECT_EQ(buttonTextsOf(buttons), expected);
  }
}

TEST(QtTranslations, WithoutTheFilesQtStaysEnglish) {
  QTemporaryDir empty;
  EXPECT_EQ(InstallQtJapaneseTranslations(empty.path()), nullptr);
  EXPECT_EQ(buttonTextsOf(MsgButtons::YesNo), QStringList({"No", "Yes"}));
}
