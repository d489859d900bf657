// Central, the control module: the data library (started with 2), system administration
// (3) or the inventory's office supplies (1). Started by the launcher.
#include "central/admin/startup.h"

int main(int argc, char** argv)
{
    return tarn::central::RunCentral(argc, argv);
}
