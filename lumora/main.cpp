// Lumora: the picture browser and viewer.
#include "Application.h"
#include "Lumora.h"
#include "WebEngineBrowser.h"

int main(int argc, char** argv) {
    // The browser engine shares its drawing contexts with the widgets only when asked before the application.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    platform::GuardedApplication app(argc, argv);
    platform::InstallWebEngineBrowser();
    TLumoraProgram program;
    program.Start();
    return program.Run();
}
