// Lumora: the picture browser and viewer.
#include "Application.h"
#include "Lumora.h"

int main(int argc, char** argv) {
    platform::GuardedApplication app(argc, argv);
    TLumoraProgram program;
    program.Start();
    return program.Run();
}
