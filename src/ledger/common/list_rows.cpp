/*
 * Turns an error left on the held query into DbError.
 */
#include "ledger/common/list_rows.h"

#include "db/database.h"

void ListRows::check() const { CheckQuery(query_); }
