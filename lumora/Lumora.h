#pragma once
// Lumora's program body: makes the shared objects and the seven windows in their order, runs the message
// loop, and frees everything in reverse order when the loop ends.
#include <memory>

class TFormFlash;
class TFormBrowse;
class TFormView;
class TFormWebBrowser;
class TFormExtractIco;
class TFormPassword;
class TForm1;

class TLumoraProgram {
public:
    TLumoraProgram();
    ~TLumoraProgram();
    TLumoraProgram(const TLumoraProgram&) = delete;
    TLumoraProgram& operator=(const TLumoraProgram&) = delete;

    // Everything up to the message loop: splash, title, the six windows, then the browse window maximised.
    void Start();
    int Run();

private:
    std::unique_ptr<TFormFlash> flash_;
    std::unique_ptr<TFormBrowse> browse_;
    std::unique_ptr<TFormView> view_;
    std::unique_ptr<TFormWebBrowser> webBrowser_;
    std::unique_ptr<TFormExtractIco> extractIco_;
    std::unique_ptr<TFormPassword> password_;
    std::unique_ptr<TForm1> version_;
};

inline constexpr const char* kLumoraTitle = "Lumora 1.0 ";
