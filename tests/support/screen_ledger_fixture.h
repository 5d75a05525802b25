#pragma once
// A ledger fixture for the tests of screens and commands: the scratch ledger
// of LedgerTest, and a platform that answers message boxes and file dialogs
// from the test's script.

#include "ledger_fixture.h"
#include "scripted_platform.h"

class ScreenLedgerTest : public LedgerTest {
 protected:
  ScriptedPlatform platform_;
};
