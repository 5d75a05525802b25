#pragma once
// What a list load that stopped reports: an error number and a description,
// shown as "読み込み中にエラーが発生しました (エラー番号:N:description)".

#include <QString>
#include <exception>

struct LoadError {
  int number = 0;
  QString description;
};

// A database failure gives the driver's number and text; a filter that is no
// valid pattern its own number and the pattern's complaint; any other
// failure -1 and its message.
LoadError LoadErrorOf(const std::exception& error);

// "読み込み中にエラーが発生しました (エラー番号:N:description)"
QString LoadErrorText(const LoadError& error);
