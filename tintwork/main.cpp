// Tintwork: the picture editor that Lumora starts with one picture path.
#include "Application.h"
#include "Tintwork.h"

int main(int argc, char** argv) {
    platform::GuardedApplication app(argc, argv);
    TTintworkProgram program;
    program.Start(QCoreApplication::arguments().mid(1));
    return program.Run();
}
