// LumoraSetup: the program's window comes with its own work; for now it starts and shows an empty window.
#include "Application.h"

#include <QWidget>

int main(int argc, char** argv) {
    platform::GuardedApplication app(argc, argv);
    platform::Application().SetTitle(QStringLiteral("Install"));
    QWidget window;
    window.setWindowTitle(QStringLiteral("Install"));
    window.resize(808, 580);
    window.show();
    QObject::connect(&app, &QGuiApplication::lastWindowClosed, &app, &QCoreApplication::quit);
    return app.exec();
}
