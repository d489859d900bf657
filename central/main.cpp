// Central, the control module: the data library (started with 2), system administration
// (3) or the inventory's office supplies (1). Started by the launcher.
#include "central/ui/startup.h"
#include "central/ui/libraryform.h"

int main(int argc, char** argv)
{
    tarn::central::library::RegisterLibraryScreens();
    return tarn::central::RunCentral(argc, argv);
}
