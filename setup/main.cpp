// LumoraSetup: copies the programs into a folder of the user's choice and makes their links.
#include "Application.h"
#include "LumoraSetup.h"
#include "UnitStep1.h"

int main(int argc, char** argv) {
    platform::GuardedApplication app(argc, argv);
    TSetupProgram program(GetSetupDir());
    program.Start();
    return program.Run();
}
