#pragma once
// The converter base of the source highlighter: it scans a Pascal source byte by byte and builds the
// highlighted document in memory; each converter supplies the document's texts.
#include "Progress.h"
#include "UnitKeywords.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

class TSourceReader;

// What sets one converter's scan apart from the other's.
struct TScanTexts {
    std::string_view Blank;      // for each blank between tokens
    std::string_view LineBreak;  // for each line end
    // An entity inside a string or a "//" comment stands in an element of its own.
    bool EntityInOwnElement = false;
    // For each byte value, the text that stands for that byte wherever the source is copied into the
    // document (empty: the byte itself); none at all when every byte stands for itself.
    const std::array<std::string_view, 256>* ByteTexts = nullptr;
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
    virtual bool TranslateChar(std::string_view& S) = 0;

    // The scan and the writing of the document, shared by both converters.
    void Convert(platform::TProgressSink& ProgressBar, const TScanTexts& Texts);
    void WriteBlanksWith(const TScanTexts& Texts);

    void NextChar() {
        if (FNextIndex < FSourceLength) FCurrentChar = FSource[FNextIndex++];
        else FEndOfInput = true;
    }
    // Consumes the line end at FCurrentChar.
    void SkipLineEnd();
    // The byte after FCurrentChar, not consumed; a NUL byte when none follows.
    char PeekChar() const { return FNextIndex < FSourceLength ? FSource[FNextIndex] : '\0'; }

    // The document is built in FOutputText's storage, which is sized once for the whole conversion; these
    // append to it, and FOutputText holds exactly the document once the scan has finished.
    void Append(std::string_view Text) {
        const size_t n = Text.size();
        if (static_cast<size_t>(FOutputLimit - FOutputEnd) < n) GrowOutput(n);
        const char* from = Text.data();
        // Most texts are short: two overlapping moves copy them without a call to the library.
        if (n >= 8 && n <= 16) {
            uint64_t head, tail;
            std::memcpy(&head, from, 8);
            std::memcpy(&tail, from + n - 8, 8);
            std::memcpy(FOutputEnd, &head, 8);
            std::memcpy(FOutputEnd + n - 8, &tail, 8);
        } else if (n >= 4 && n < 8) {
            uint32_t head, tail;
            std::memcpy(&head, from, 4);
            std::memcpy(&tail, from + n - 4, 4);
            std::memcpy(FOutputEnd, &head, 4);
            std::memcpy(FOutputEnd + n - 4, &tail, 4);
        } else if (n > 0 && n < 4) {
            FOutputEnd[0] = from[0];
            FOutputEnd[n / 2] = from[n / 2];
            FOutputEnd[n - 1] = from[n - 1];
        } else if (n > 16) {
            std::memcpy(FOutputEnd, from, n);
        }
        FOutputEnd += n;
    }
    void Append(char C) {
        if (FOutputEnd == FOutputLimit) GrowOutput(1);
        *FOutputEnd++ = C;
    }
    // The document becomes Text alone.
    void ReplaceOutput(std::string_view Text);

    const TKeywordList* FKeywords = nullptr;
    QByteArray FTokenText;
    // The whole source is UTF-8 that holds characters beyond ASCII, so the document declares UTF-8 rather
    // than code page 936 and the converter's own text is written in UTF-8 too.
    bool FSourceIsUtf8 = false;
    char FCurrentChar = 0;
    QString FInputFile;
    QString FOutputFile;
    QByteArray FOutputText;

private:
    enum class TElement { String, Comment };
    void ScanToken(const TScanTexts& Texts);
    void ClassifyBytes(const TScanTexts& Texts);
    // Copies the source from FCurrentChar on up to the first byte whose class is one of Stops and makes
    // that byte FCurrentChar; bytes of an entity or of a text of their own are written as the element asks.
    void CopyBody(uint16_t Stops, TElement Element, bool OwnElement);
    // The end of a run of bytes from FCurrentChar on whose class is one of Members.
    size_t RunEnd(uint16_t Members) const;
    void MoveTo(size_t Index);
    void WriteSourceByte();
    void WriteTranslated(TElement Element, bool OwnElement);
    void WriteSymbol(std::string_view Content);
    void SetTokenText(size_t End);
    void GrowOutput(size_t Needed);
    void WriteOutput();

    std::unique_ptr<TSourceReader> FInputStream;
    const char* FSource = nullptr;  // the bytes of the source
    size_t FSourceLength = 0;
    size_t FNextIndex = 0;          // of the byte after FCurrentChar
    bool FEndOfInput = false;
    std::array<uint16_t, 256> FByteClass{};
    const std::array<std::string_view, 256>* FByteTexts = nullptr;
    char* FOutputEnd = nullptr;
    char* FOutputLimit = nullptr;
};
