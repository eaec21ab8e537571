#pragma once
// Uninstall's program body: the title, the one window as the main window, the message loop.
#include <QString>
#include <memory>

class TFormMain;

class TUninstallProgram {
public:
    // programFile: the running uninstaller's own file.
    explicit TUninstallProgram(const QString& programFile);
    ~TUninstallProgram();
    TUninstallProgram(const TUninstallProgram&) = delete;
    TUninstallProgram& operator=(const TUninstallProgram&) = delete;

    void Start();
    int Run();

private:
    QString programFile_;
    std::unique_ptr<TFormMain> main_;
};
