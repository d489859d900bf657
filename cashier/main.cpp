// Cashier: the point of sale, receipts, invoices and the cashier's reports. Started by the
// launcher with the argument "1".
#include "cashier/ui/mainform.h"

int main(int argc, char** argv)
{
    return tarn::cashier::RunCashier(argc, argv);
}
