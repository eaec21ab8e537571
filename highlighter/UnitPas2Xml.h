/*
 * Declares the XML converter as a TParser whose output hooks write the XML document: WriteHeader
 * and WriteFooter frame it, and each Begin/End pair wraps one token, so the source "x" becomes the
 * header, <Identifier>x</Identifier> and </Program>.
 */
#pragma once
// The XML converter: each token becomes an element named after its class, styled by "hello.css".
#include "UnitParser.h"

class TPas2Xml final : public TParser {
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
};
