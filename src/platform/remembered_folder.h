#pragma once
// Folders a user last picked a file from, kept in the user's own settings
// (not the program's folder, which other users share and may not be
// writable), so that the next month's file dialog opens there.

#include <QString>

// The folder last remembered for `purpose`; empty when none.
QString RememberedFolder(const QString& purpose);
void RememberFolder(const QString& purpose, const QString& folder);
