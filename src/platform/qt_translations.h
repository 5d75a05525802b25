#pragma once
// Qt's own texts (message-box buttons, the file dialog) in Japanese, from the
// translations installed with Qt (Debian: qt6-translations-l10n).

#include <QString>

class QTranslator;

// Installs qtbase_ja from `folder`, by default Qt's translations folder.
// Returns the installed translator, owned by the application, or nullptr
// when the file is not there: Qt's texts then stay English.
QTranslator* InstallQtJapaneseTranslations(const QString& folder = QString());
