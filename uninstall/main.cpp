// Uninstall: removes what LumoraSetup installed, then its own program file through a batch file.
#include "Application.h"
#include "Uninstall.h"

int main(int argc, char** argv) {
    platform::GuardedApplication app(argc, argv);
    TUninstallProgram program(QCoreApplication::applicationFilePath());
    program.Start();
    return program.Run();
}
