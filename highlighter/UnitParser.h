#pragma once
// The converter base of the source highlighter: it scans a Pascal source byte by byte and builds the
// highlighted document in memory; each converter supplies the document's texts.
#include "Progress.h"
#include "UnitKeywords.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <string_view>

class TSourceReader;

// What sets one converter's scan apart from the other's.
struct TScanTexts {
    std::string_view Blank;      // for each blank between tokens
    std::string_view LineBreak;  // for each line end
    // An entity inside a string or a "//" comment stands in an element of its own.
    bool EntityInOwnElement = false;
};

class TParser {
public:
    TParser();
    virtual ~TParser();
    TParser(const TParser&) = delete;
    TParser& operator=(const TParser&) = delete;

    void SetInputFile(const QString& Path);
    void SetOutputFile(const QString& Path);

    // Converts the input file into the output file; shows and advances ProgressBar while it scans.
    // Raises EFOpenError, EReadError, EFCreateError or EWriteError; the older output file then stays as it was.
    virtual void ConvertFile(platform::TProgressSink& ProgressBar) = 0;

protected:
    // Starts the document: FOutputText becomes the header; S is the source path.
    virtual void WriteHeader(const QString& S) = 0;
    virtual void WriteFooter() = 0;
    // Writes the blanks and line ends at the scan position and moves past them.
    virtual void WriteBlanks() = 0;
    virtual bool IsLetter();
    virtual bool IsDigit();
    virtual bool IsReservedWord();
    virtual void WriteBeginString() = 0;
    virtual void WriteEndString() = 0;
    virtual void WriteBeginReservedWord() = 0;
    virtual void WriteEndReservedWord() = 0;
    virtual void WriteBeginComment() = 0;
    virtual void WriteEndComment() = 0;
    virtual void WriteBeginDigit() = 0;
    virtual void WriteEndDigit() = 0;
    virtual void WriteBeginSymbol() = 0;
    virtual void WriteEndSymbol() = 0;
    virtual void WriteBeginIdentifier() = 0;
    virtual void WriteEndIdentifier() = 0;
    // When FCurrentChar must be written as an entity, sets S to it and returns true.
    virtual bool TranslateChar(QByteArray& S) = 0;

    // The scan and the writing of the document, shared by both converters.
    void Convert(platform::TProgressSink& ProgressBar, const TScanTexts& Texts);
    void WriteBlanksWith(const TScanTexts& Texts);

    void NextChar();
    // Consumes the line end at FCurrentChar.
    void SkipLineEnd();
    // The byte after FCurrentChar, not consumed; a NUL byte when none follows.
    char PeekChar();
    void AppendToToken() { FTokenText.append(FCurrentChar); }

    const TKeywordList* FKeywords = nullptr;
    QByteArray FTokenText;
    char FCurrentChar = 0;
    QString FInputFile;
    QString FOutputFile;
    QByteArray FOutputText;

private:
    enum class TElement { String, Comment };
    void ScanToken(const TScanTexts& Texts);
    void WriteTranslated(TElement Element, bool OwnElement);
    void WriteSymbol(std::string_view Content);
    void WriteOutput();

    std::unique_ptr<TSourceReader> FInputStream;
    bool FEndOfInput = false;
};
