#pragma once
// The HTML converter: each token in a coloured FONT element, a rule between routines, a footer that
// names the product and its makers.
#include "UnitParser.h"

#include <string>

class TPas2Html final : public TParser {
public:
    void ConvertFile(platform::TProgressSink& ProgressBar) override;

protected:
    void WriteHeader(const QString& S) override;
    void WriteFooter() override;
    void WriteBlanks() override;
    void WriteBeginString() override;
    void WriteEndString() override;
    void WriteBeginReservedWord() override;
    void WriteEndReservedWord() override;
    void WriteBeginComment() override;
    void WriteEndComment() override;
    void WriteBeginDigit() override;
    void WriteEndDigit() override;
    void WriteBeginSymbol() override;
    void WriteEndSymbol() override;
    void WriteBeginIdentifier() override;
    void WriteEndIdentifier() override;
    bool TranslateChar(std::string_view& S) override;

private:
    std::string FPrevWord;  // the reserved word before the last one, as spelled
    std::string FLastWord;  // the last reserved word, as spelled
};
