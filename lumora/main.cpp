// Lumora: the picture browser and viewer.
#include "Application.h"
#include "Lumora.h"
#include "WebEngineBrowser.h"

int main(int argc, char** argv) {
    platform::GuardedApplication app(argc, argv);
    platform::InstallWebEngineBrowser();
    TLumoraProgram program;
    program.Start();
    return program.Run();
}
