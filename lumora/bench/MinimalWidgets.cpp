// The yardstick for startup_bench: the least a Qt Widgets program does before its first window is on screen.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("minimal"));
    window.setWindowTitle(QStringLiteral("minimal_widgets"));
    window.resize(640, 480);
    window.show();
    return app.exec();
}
