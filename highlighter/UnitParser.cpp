#include "UnitParser.h"

#include "Exceptions.h"
#include "FileBytes.h"

#include <algorithm>
#include <climits>
#include <limits>

namespace {

// What the scan needs to know of a byte value; the first five depend on the converter.
enum : uint16_t {
    kSpecial = 1 << 0,     // written as an entity or as a text of its own
    kQuote = 1 << 1,       // ends a string
    kBraceStop = 1 << 2,   // ends the run of a "{" comment: "}", CR, LF
    kStar = 1 << 3,        // may end a "(*" comment
    kLineStop = 1 << 4,    // ends a "//" comment: CR, LF
    kDigit = 1 << 5,       // of a decimal number
    kHexPart = 1 << 6,     // of a hexadecimal number, "$" included
    kCharCodePart = 1 << 7,  // of a character code, "#" included
    kWordPart = 1 << 8,    // of an identifier or reserved word after its first letter
};

// bytes are UTF-8 that holds at least one character beyond ASCII. U+FFFE and U+FFFF do not count as text:
// no XML document may carry them, so a source with them keeps the code page 936 declaration.
bool IsUtf8BeyondAscii(const unsigned char* bytes, size_t length) {
    bool beyondAscii = false;
    size_t i = 0;
    while (i < length) {
        uint64_t eight;
        if (length - i >= 8 && (std::memcpy(&eight, bytes + i, 8), (eight & 0x8080808080808080u) == 0)) {
            i += 8;
            continue;
        }
        const unsigned lead = bytes[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t n;
        uint32_t c;
        if (lead >= 0xC2 && lead <= 0xDF) n = 2, c = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF) n = 3, c = lead & 0x0F;
        else if (lead >= 0xF0 && lead <= 0xF4) n = 4, c = lead & 0x07;
        else return false;
        if (length - i < n) return false;
        for (size_t k = 1; k < n; ++k) {
            if ((bytes[i + k] & 0xC0) != 0x80) return false;
            c = (c << 6) | (bytes[i + k] & 0x3F);
        }
        const bool overlong = (n == 3 && c < 0x800) || (n == 4 && c < 0x10000);
        if (overlong || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF) || c == 0xFFFE || c == 0xFFFF) return false;
        beyondAscii = true;
        i += n;
    }
    return beyondAscii;
}

}  // namespace

// The source, read whole when it is opened, so that the scan runs over memory. Only a regular file is read
// (a FIFO or a device raises "Cannot open file" at once), and a failed read raises, so that a damaged disk is
// never taken for the end of the file.
class TSourceReader {
public:
    explicit TSourceReader(const QString& path)
        : bytes_(platform::ReadFileBytes(path, std::numeric_limits<qint64>::max())), size_(bytes_.size()) {}
    TSourceReader(const TSourceReader&) = delete;
    TSourceReader& operator=(const TSourceReader&) = delete;

    // The number of bytes read.
    qint64 Size() const { return size_; }
    const char* Data() const { return bytes_.constData(); }
    size_t Length() const { return static_cast<size_t>(bytes_.size()); }

private:
    QByteArray bytes_;
    qint64 size_ = 0;
};

TParser::TParser() : FKeywords(&KeywordList) {}

TParser::~TParser() = default;

void TParser::SetInputFile(const QString& Path) { FInputFile = Path; }

void TParser::SetOutputFile(const QString& Path) { FOutputFile = Path; }

bool TParser::IsLetter() {
    return (FCurrentChar >= 'A' && FCurrentChar <= 'Z') || (FCurrentChar >= 'a' && FCurrentChar <= 'z') ||
           FCurrentChar == '_';
}

bool TParser::IsDigit() { return FCurrentChar >= '0' && FCurrentChar <= '9'; }

bool TParser::IsReservedWord() {
    return KeywordIndex.Contains(std::string_view(FTokenText.constData(), static_cast<size_t>(FTokenText.size())));
}

void TParser::MoveTo(size_t Index) {
    if (Index < FSourceLength) {
        FCurrentChar = FSource[Index];
        FNextIndex = Index + 1;
    } else {
        FNextIndex = FSourceLength;
        FEndOfInput = true;
    }
}

size_t TParser::RunEnd(uint16_t Members) const {
    size_t i = FNextIndex;
    while (i < FSourceLength && (FByteClass[static_cast<unsigned char>(FSource[i])] & Members)) ++i;
    return i;
}

void TParser::SetTokenText(size_t End) {
    // The token refers to its bytes in the source, which stays whole while the scan runs.
    const size_t start = FNextIndex - 1;
    FTokenText = QByteArray::fromRawData(FSource + start, static_cast<qsizetype>(End - start));
    MoveTo(End);
}

void TParser::ReplaceOutput(std::string_view Text) {
    if (FOutputEnd) FOutputEnd = FOutputText.data();
    Append(Text);
}

void TParser::GrowOutput(size_t Needed) {
    const qsizetype used = FOutputEnd ? FOutputEnd - FOutputText.data() : 0;
    FOutputText.resize(std::max(used + static_cast<qsizetype>(Needed), FOutputText.size() * 2));
    FOutputEnd = FOutputText.data() + used;
    FOutputLimit = FOutputText.data() + FOutputText.size();
}

void TParser::ClassifyBytes(const TScanTexts& Texts) {
    // The entity table is asked once for every byte value, so that the scan copies runs of bytes that need
    // nothing and asks again only for a byte that needs its entity.
    FByteTexts = Texts.ByteTexts;
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        FCurrentChar = c;
        std::string_view entity;
        uint16_t cls = 0;
        if (TranslateChar(entity) || (FByteTexts && !(*FByteTexts)[b].empty())) cls |= kSpecial;
        if (c == '\'') cls |= kQuote;
        if (c == '}' || c == '\r' || c == '\n') cls |= kBraceStop;
        if (c == '*') cls |= kStar;
        if (c == '\r' || c == '\n') cls |= kLineStop;
        const bool digit = c >= '0' && c <= '9';
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (digit) cls |= kDigit | kCharCodePart | kHexPart | kWordPart;
        if ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f') || c == '$') cls |= kHexPart;
        if (c == '#') cls |= kCharCodePart;
        if (letter || c == '_') cls |= kWordPart;
        FByteClass[b] = cls;
    }
    FCurrentChar = 0;
}

void TParser::WriteBlanksWith(const TScanTexts& Texts) {
    while (!FEndOfInput && (FCurrentChar == ' ' || FCurrentChar == '\r' || FCurrentChar == '\n')) {
        if (FCurrentChar == ' ') {
            Append(Texts.Blank);
            NextChar();
        } else {
            SkipLineEnd();
            Append(Texts.LineBreak);
        }
    }
}

void TParser::SkipLineEnd() {
    // A line end is CR LF, a lone CR, or (as Linux sources have it) a lone LF; a CR takes an LF after it
    // and nothing else.
    const bool cr = FCurrentChar == '\r';
    NextChar();
    if (cr && !FEndOfInput && FCurrentChar == '\n') NextChar();
}

void TParser::Convert(platform::TProgressSink& ProgressBar, const TScanTexts& Texts) {
    FEndOfInput = false;
    FInputStream = std::make_unique<TSourceReader>(FInputFile);
    try {
        FSource = FInputStream->Data();
        FSourceLength = FInputStream->Length();
        FNextIndex = 0;
        FSourceIsUtf8 = IsUtf8BeyondAscii(reinterpret_cast<const unsigned char*>(FSource), FSourceLength);
        ClassifyBytes(Texts);
        NextChar();
        FTokenText.clear();
        // The document runs to about ten times the source: sized once for that, it is never copied while
        // it grows, and grows only past it.
        FOutputText.resize(std::min<qsizetype>(static_cast<qsizetype>(FSourceLength), 100 << 20) * 10 + 4096);
        FOutputEnd = FOutputText.data();
        FOutputLimit = FOutputEnd + FOutputText.size();
        WriteHeader(FInputFile);
        ProgressBar.SetVisible(true);
        ProgressBar.SetMax(static_cast<int>(std::min<qint64>(FInputStream->Size(), INT_MAX)));
        while (!FEndOfInput) {
            WriteBlanks();
            if (FEndOfInput) break;
            ScanToken(Texts);
            ProgressBar.SetPosition(static_cast<int>(std::min<size_t>(FNextIndex, INT_MAX)));
        }
        WriteFooter();
        FOutputText.resize(FOutputEnd - FOutputText.constData());
    } catch (...) {
        FOutputEnd = FOutputLimit = nullptr;
        FInputStream.reset();
        throw;
    }
    FOutputEnd = FOutputLimit = nullptr;
    FInputStream.reset();
    FSource = nullptr;
    FSourceLength = FNextIndex = 0;
    WriteOutput();
    ProgressBar.SetVisible(false);
}

void TParser::WriteSourceByte() {
    const auto b = static_cast<unsigned char>(FCurrentChar);
    if (FByteTexts && !(*FByteTexts)[b].empty()) Append((*FByteTexts)[b]);
    else Append(FCurrentChar);
}

void TParser::WriteTranslated(TElement Element, bool OwnElement) {
    std::string_view entity;
    if (!TranslateChar(entity)) return WriteSourceByte();
    if (!OwnElement) return Append(entity);
    const bool isString = Element == TElement::String;
    isString ? WriteEndString() : WriteEndComment();
    isString ? WriteBeginString() : WriteBeginComment();
    Append(entity);
    isString ? WriteEndString() : WriteEndComment();
    isString ? WriteBeginString() : WriteBeginComment();
}

void TParser::CopyBody(uint16_t Stops, TElement Element, bool OwnElement) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(FSource);
    const uint16_t stopOrSpecial = Stops | kSpecial;
    size_t start = FNextIndex - 1;
    for (;;) {
        size_t i = start;
        while (i < FSourceLength && !(FByteClass[bytes[i]] & stopOrSpecial)) ++i;
        Append(std::string_view(FSource + start, i - start));
        MoveTo(i);
        if (FEndOfInput || (FByteClass[bytes[i]] & Stops)) return;
        WriteTranslated(Element, OwnElement);
        start = i + 1;
    }
}

void TParser::WriteSymbol(std::string_view Content) {
    // The token text is empty here already: only numbers and words fill it, and they empty it again.
    WriteBeginSymbol();
    Append(Content);
    WriteEndSymbol();
    NextChar();
}

void TParser::ScanToken(const TScanTexts& Texts) {
    switch (FCurrentChar) {
    case '#': {  // character codes such as #13#10
        const size_t start = FNextIndex - 1;
        const size_t end = RunEnd(kCharCodePart);
        WriteBeginString();
        Append(std::string_view(FSource + start, end - start));
        MoveTo(end);
        WriteEndString();
        return;
    }
    case '$': {
        const size_t start = FNextIndex - 1;
        const size_t end = RunEnd(kHexPart);
        WriteBeginDigit();
        Append(std::string_view(FSource + start, end - start));
        MoveTo(end);
        WriteEndDigit();
        return;
    }
    case '\'':
        WriteBeginString();
        Append('\'');
        NextChar();
        if (!FEndOfInput) CopyBody(kQuote, TElement::String, Texts.EntityInOwnElement);
        if (!FEndOfInput) Append('\'');
        WriteEndString();
        if (!FEndOfInput) NextChar();
        return;
    case '(':
        if (PeekChar() != '*') return WriteSymbol("(");
        WriteBeginComment();
        WriteTranslated(TElement::Comment, false);
        NextChar();
        // The end test starts at the "*" of "(*", so "(*)" is a whole comment.
        while (!FEndOfInput) {
            CopyBody(kStar, TElement::Comment, false);
            if (FEndOfInput) break;
            if (PeekChar() == ')') {
                Append("*)");
                NextChar();
                NextChar();
                break;
            }
            WriteTranslated(TElement::Comment, false);
            NextChar();
        }
        WriteEndComment();
        return;
    case '/':
        if (PeekChar() != '/') return WriteSymbol("/");
        WriteBeginComment();
        CopyBody(kLineStop, TElement::Comment, Texts.EntityInOwnElement);
        if (!FEndOfInput) {
            // The line end closes the comment and goes with it.
            SkipLineEnd();
            Append(Texts.LineBreak);
        }
        WriteEndComment();
        return;
    case '{':
        WriteBeginComment();
        Append('{');
        NextChar();
        while (!FEndOfInput) {
            CopyBody(kBraceStop, TElement::Comment, false);
            if (FEndOfInput || FCurrentChar == '}') break;
            // A CR gives the line-break text and the LF of a CR LF follows it as it is; a lone LF gives
            // the same bytes.
            if (FCurrentChar == '\r' || FSource[FNextIndex - 2] != '\r') Append(Texts.LineBreak);
            if (FCurrentChar != '\r') WriteTranslated(TElement::Comment, false);
            NextChar();
        }
        if (!FEndOfInput) Append('}');
        WriteEndComment();
        if (!FEndOfInput) NextChar();
        return;
    case ')': case '*': case '+': case ',': case '-': case '.': case ':': case ';': case '=': case '@':
    case '[': case ']': case '^': case '_':
        return WriteSymbol(std::string_view(&FCurrentChar, 1));
    case '<':
        return WriteSymbol("&lt;");
    case '>':
        return WriteSymbol("&gt;");
    default:
        break;
    }
    if (IsDigit()) {
        SetTokenText(RunEnd(kDigit));
        WriteBeginDigit();
        Append(std::string_view(FTokenText.constData(), static_cast<size_t>(FTokenText.size())));
        WriteEndDigit();
        FTokenText = QByteArray();
    } else if ((FCurrentChar >= 'A' && FCurrentChar <= 'Z') || (FCurrentChar >= 'a' && FCurrentChar <= 'z')) {
        SetTokenText(RunEnd(kWordPart));
        const std::string_view word(FTokenText.constData(), static_cast<size_t>(FTokenText.size()));
        if (IsReservedWord()) {
            WriteBeginReservedWord();
            Append(word);
            WriteEndReservedWord();
        } else {
            WriteBeginIdentifier();
            Append(word);
            WriteEndIdentifier();
        }
        FTokenText = QByteArray();
    } else {
        // Any other byte stands as it is, but an "&" becomes an entity so that the document stays sound.
        std::string_view entity;
        if (TranslateChar(entity)) Append(entity);
        else WriteSourceByte();
        NextChar();
    }
}

void TParser::WriteOutput() {
    // Written beside the output and renamed over it, so a failed conversion leaves the older output whole.
    platform::WriteFileBytes(FOutputFile, FOutputText);
}
