// Morvast: the laboratory and radiology results. Started by the launcher with "2" for the
// laboratory or "3" for radiology.
#include "results/ui/startup.h"

int main(int argc, char** argv)
{
    return tarn::results::RunMorvast(argc, argv);
}
