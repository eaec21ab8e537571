#pragma once
// Tintwork's program body: the application title, the main window for the command line, the adjustment
// dialog, the message loop.
#include "Unit1.h"
#include "Unit2.h"

#include <QStringList>
#include <memory>

class TTintworkProgram {
public:
    TTintworkProgram();
    ~TTintworkProgram();
    TTintworkProgram(const TTintworkProgram&) = delete;
    TTintworkProgram& operator=(const TTintworkProgram&) = delete;

    // Everything up to the message loop; arguments without the program name.
    void Start(const QStringList& arguments);
    int Run();

private:
    std::unique_ptr<TForm1> form1_;
    // Made after the main window and freed before it, since it works on the main window's picture.
    std::unique_ptr<TForm2> form2_;
};
