#pragma once
// The connection settings, read once per run from the billing product's
// properity.xml in the program's folder.

#include <QString>
#include <chrono>

struct DbSettings {
  QString DsnName;
  QString Server;
  QString Path;
  QString UserName;
  QString Password;
  QString CharSet;
  QString Port;
  QString FirebirdRoot;
};

// The process-wide record and its flag, held by the database module.
DbSettings& dbSettings();
bool& settingsLoaded();

// How long a write waits for rows that another workstation holds before it
// gives up; 5 seconds until LoadDbSettings reads it.
std::chrono::milliseconds& lockWaitLimitSetting();

// Fills dbSettings() from properity.xml (defaults for what is missing) and
// the Firebird folder, and lockWaitLimitSetting() from hoseikyu.ini; sets
// settingsLoaded().
void LoadDbSettings();

// The folder the program runs from: the executable's, unless a test set
// another one.
QString ProgramFolder();
void SetProgramFolder(const QString& folder);

// Folder and file name joined by a single separator ("\" or "/" by platform).
QString JoinPath(const QString& folder, const QString& fileName);

// The password used when properity.xml names none: a setting of this program
// (hoseikyu.ini beside the executable).
QString DefaultDatabasePassword();

// LockWaitSeconds of hoseikyu.ini: whole seconds from 1 to 5 (a number
// outside is taken to the nearer end), 5 when absent or not a number.
std::chrono::milliseconds LockWaitLimitFromIni();

// PatientCodeFromLastCharacters of hoseikyu.ini's [debit] section: how the
// customer number of a bank's debit result names a patient.  1 to 20: the
// patient's code is the number's last this many characters as they stand;
// 0, the default (also when absent, not a number or outside 1 to 20): the
// code and the number are compared without blanks and leading zeros.
int DebitCodeLastCharactersFromIni();
