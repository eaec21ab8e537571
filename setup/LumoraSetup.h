#pragma once
// LumoraSetup's program body: the title, the five windows in their order (the welcome page first, so it is
// the main window), the message loop, and the windows freed in reverse order.
#include <QString>
#include <memory>

class TFormMain;
class TFormStep1;
class TFormStep3;
class TForm1;
class TFormPath;

class TSetupProgram {
public:
    // setupDir: the folder holding the files to install, ending in "/".
    explicit TSetupProgram(const QString& setupDir);
    ~TSetupProgram();
    TSetupProgram(const TSetupProgram&) = delete;
    TSetupProgram& operator=(const TSetupProgram&) = delete;

    // Everything up to the message loop; shows the welcome page.
    void Start();
    int Run();

private:
    QString setupDir_;
    std::unique_ptr<TFormMain> main_;
    std::unique_ptr<TFormStep1> step1_;
    std::unique_ptr<TFormStep3> step3_;
    std::unique_ptr<TForm1> options_;
    std::unique_ptr<TFormPath> path_;
};
