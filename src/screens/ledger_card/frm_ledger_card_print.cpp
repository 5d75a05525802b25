// Printing the card.

#include "screens/ledger_card/frm_ledger_card.h"

void FrmLedgerCard::PrintCard() {}
