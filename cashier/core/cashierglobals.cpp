/*
 * Keeps one shared CashierGlobals; CG() returns it, ResetCashierGlobals() restores defaults.
 */
#include "cashierglobals.h"

namespace tarn::cashier {

namespace {
CashierGlobals g_cashier;
}

CashierGlobals& CG()
{
    return g_cashier;
}

void ResetCashierGlobals()
{
    // Assigning a fresh object returns every field to its in-class default.
    g_cashier = CashierGlobals();
}

}  // namespace tarn::cashier
