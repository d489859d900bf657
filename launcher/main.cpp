// Quayside: the workstation's menu launcher. Started without arguments.
#include "launcher/ui/startup.h"

int main(int argc, char** argv)
{
    return tarn::launcher::RunQuayside(argc, argv);
}
