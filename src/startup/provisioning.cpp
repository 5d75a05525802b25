#include "startup/provisioning.h"

#include "startup/database.h"

bool EnsureTables() {
  std::unique_ptr<Db> db = OpenDatabaseChecked();
  if (!db) return false;
  for (const QString& table : db->connection().tables())
    if (table.compare("seikyu", Qt::CaseInsensitive) == 0) return true;
  return CreateTables();
}

bool CreateTables() { return false; }
