/*
 * Loads the settings, which the table check connects with, and opens the first window only once
 * the tables are there; the window deletes itself when closed.
 */
#include "app/desktop/startup.h"

#include "platform/platform.h"
#include "screens/balance_list/balance_list_window.h"
#include "app/desktop/provisioning.h"
#include "db/settings.h"

bool Main() {
  LoadDbSettings();
  if (!EnsureTables()) {
    ShowMessage(MsgIcon::Error, MsgButtons::Ok,
                QString("データベースが正常に開けないため終了します。") + "\r\n" +
                    "設定を確認後、再度お試しください。");
    return false;
  }
  auto* window = new BalanceListWindow();
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->showMaximized();
  return true;
}
