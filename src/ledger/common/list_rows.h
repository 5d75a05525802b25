#pragma once
// The rows of a read that a screen's list loads as the server sends them,
// without a copy in between: the read positioned before its first row.  The
// list layer fills its grid from query(); check() then tells whether the
// fetch ended on an error, which the driver does not say by itself.

#include <QSqlQuery>
#include <utility>

class ListRows {
 public:
  explicit ListRows(QSqlQuery query) : query_(std::move(query)) {}

  QSqlQuery* query() { return &query_; }
  // Throws DbError when the last fetch failed.
  void check() const;

 private:
  QSqlQuery query_;
};
