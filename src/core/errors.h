#pragma once
// What the books throw.  Every failure of the books is a LedgerError and
// carries a Japanese message a person can act on; a window catches it where
// the user's action began and shows message() (or its own first line above
// it), the command line prints it.  The kinds:
//   DbError (db/database.h)  the database refused or failed a statement, or
//                            could not be reached;
//   InputError               a value the books do not take: an amount out of
//                            range, a filter that is no pattern, a file that
//                            is not what it claims to be;
//   ConflictError            what was read has changed on another
//                            workstation since: read it again and retry;
//   SetupError               the database or the program is not set up as
//                            the books need (a table missing, a driver of
//                            another build);
//   WorkCancelled            the user pressed キャンセル (Progress).

#include <QString>
#include <stdexcept>
#include <string>

class LedgerError : public std::runtime_error {
 public:
  explicit LedgerError(const QString& message);
  // `detail` is what() (UTF-8): the text for a log or an error number's
  // description, where it is not the message itself.
  LedgerError(const QString& message, const std::string& detail);
  const QString& message() const { return message_; }

 private:
  QString message_;
};

class InputError : public LedgerError {
 public:
  using LedgerError::LedgerError;
};

class ConflictError : public LedgerError {
 public:
  using LedgerError::LedgerError;
};

class SetupError : public LedgerError {
 public:
  using LedgerError::LedgerError;
};

// Thrown by the work (through Progress::throwIfCancelled) when the user
// pressed キャンセル; whatever the work had begun is rolled back.
class WorkCancelled : public LedgerError {
 public:
  WorkCancelled();
};

// The reason to show the user under a screen's own first line: the error's
// message().
inline QString FailureReason(const LedgerError& error) { return error.message(); }
