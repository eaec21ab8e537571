#include "UnitParser.h"

#include "Exceptions.h"
#include "FileBytes.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// The source, read one byte at a time through a buffer of its own; a failed read raises, so that a damaged
// disk is never taken for the end of the file.
class TSourceReader {
public:
    explicit TSourceReader(const QString& path) {
        const QByteArray native = QFile::encodeName(path);
        fd_ = ::open(native.constData(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode))) {
            ::close(fd_);
            fd_ = -1;
        }
        if (fd_ < 0) throw platform::CannotOpenFile(path);
        size_ = S_ISREG(st.st_mode) ? static_cast<qint64>(st.st_size) : 0;
        buffer_.resize(64 * 1024);
    }
    ~TSourceReader() { ::close(fd_); }
    TSourceReader(const TSourceReader&) = delete;
    TSourceReader& operator=(const TSourceReader&) = delete;

    qint64 Size() const { return size_; }
    // The number of bytes handed out by Next.
    qint64 Position() const { return consumed_; }

    bool Next(char& c) {
        if (pos_ == len_ && !Fill()) return false;
        c = buffer_[pos_++];
        ++consumed_;
        return true;
    }

    bool Peek(char& c) {
        if (pos_ == len_ && !Fill()) return false;
        c = buffer_[pos_];
        return true;
    }

private:
    bool Fill() {
        ssize_t n;
        do n = ::read(fd_, buffer_.data(), buffer_.size());
        while (n < 0 && errno == EINTR);
        if (n < 0) throw platform::StreamReadError();
        pos_ = 0;
        len_ = static_cast<size_t>(n);
        return n > 0;
    }

    int fd_ = -1;
    qint64 size_ = 0;
    qint64 consumed_ = 0;
    std::vector<char> buffer_;
    size_t pos_ = 0;
    size_t len_ = 0;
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
    const std::string_view token(FTokenText.constData(), static_cast<size_t>(FTokenText.size()));
    return std::any_of(FKeywords->begin(), FKeywords->end(),
                       [&](std::string_view keyword) { return SameTextAscii(token, keyword); });
}

void TParser::NextChar() {
    if (!FInputStream->Next(FCurrentChar)) FEndOfInput = true;
}

char TParser::PeekChar() {
    char c = 0;
    return FInputStream->Peek(c) ? c : '\0';
}

void TParser::WriteBlanksWith(const TScanTexts& Texts) {
    while (!FEndOfInput && (FCurrentChar == ' ' || FCurrentChar == '\r' || FCurrentChar == '\n')) {
        if (FCurrentChar == ' ') {
            FOutputText.append(Texts.Blank.data(), static_cast<qsizetype>(Texts.Blank.size()));
            NextChar();
        } else {
            SkipLineEnd();
            FOutputText.append(Texts.LineBreak.data(), static_cast<qsizetype>(Texts.LineBreak.size()));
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
        NextChar();
        FTokenText.clear();
        WriteHeader(FInputFile);
        // The document runs to about ten times the source; growing it step by step would copy it again and again.
        FOutputText.reserve(std::min<qint64>(FInputStream->Size(), 100 << 20) * 10 + 4096);
        ProgressBar.SetVisible(true);
        ProgressBar.SetMax(static_cast<int>(std::min<qint64>(FInputStream->Size(), INT_MAX)));
        while (!FEndOfInput) {
            WriteBlanks();
            if (FEndOfInput) break;
            ScanToken(Texts);
            ProgressBar.SetPosition(static_cast<int>(std::min<qint64>(FInputStream->Position(), INT_MAX)));
        }
        WriteFooter();
    } catch (...) {
        FInputStream.reset();
        throw;
    }
    FInputStream.reset();
    WriteOutput();
    ProgressBar.SetVisible(false);
}

void TParser::WriteTranslated(TElement Element, bool OwnElement) {
    QByteArray entity;
    if (!TranslateChar(entity)) {
        FOutputText.append(FCurrentChar);
        return;
    }
    if (!OwnElement) {
        FOutputText.append(entity);
        return;
    }
    const bool isString = Element == TElement::String;
    isString ? WriteEndString() : WriteEndComment();
    isString ? WriteBeginString() : WriteBeginComment();
    FOutputText.append(entity);
    isString ? WriteEndString() : WriteEndComment();
    isString ? WriteBeginString() : WriteBeginComment();
}

void TParser::WriteSymbol(std::string_view Content) {
    WriteBeginSymbol();
    FOutputText.append(Content.data(), static_cast<qsizetype>(Content.size()));
    WriteEndSymbol();
    NextChar();
    FTokenText.clear();
}

void TParser::ScanToken(const TScanTexts& Texts) {
    const auto isHexDigit = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
    };
    switch (FCurrentChar) {
    case '#':  // character codes such as #13#10
        WriteBeginString();
        do {
            FOutputText.append(FCurrentChar);
            NextChar();
        } while (!FEndOfInput && (FCurrentChar == '#' || IsDigit()));
        WriteEndString();
        return;
    case '$':
        WriteBeginDigit();
        do {
            FOutputText.append(FCurrentChar);
            NextChar();
        } while (!FEndOfInput && (FCurrentChar == '$' || isHexDigit(FCurrentChar)));
        WriteEndDigit();
        return;
    case '\'':
        WriteBeginString();
        FOutputText.append(FCurrentChar);
        NextChar();
        while (!FEndOfInput && FCurrentChar != '\'') {
            WriteTranslated(TElement::String, Texts.EntityInOwnElement);
            NextChar();
        }
        if (!FEndOfInput) FOutputText.append('\'');
        WriteEndString();
        if (!FEndOfInput) NextChar();
        return;
    case '(':
        if (PeekChar() != '*') return WriteSymbol("(");
        WriteBeginComment();
        // The end test starts at the "*" of "(*", so "(*)" is a whole comment.
        do {
            WriteTranslated(TElement::Comment, false);
            NextChar();
        } while (!FEndOfInput && !(FCurrentChar == '*' && PeekChar() == ')'));
        if (!FEndOfInput) {
            FOutputText.append('*');
            NextChar();
            FOutputText.append(')');
        }
        WriteEndComment();
        if (!FEndOfInput) NextChar();
        return;
    case '/':
        if (PeekChar() != '/') return WriteSymbol("/");
        WriteBeginComment();
        while (!FEndOfInput && FCurrentChar != '\r' && FCurrentChar != '\n') {
            WriteTranslated(TElement::Comment, Texts.EntityInOwnElement);
            NextChar();
        }
        if (!FEndOfInput) {
            // The line end closes the comment and goes with it.
            SkipLineEnd();
            FOutputText.append(Texts.LineBreak.data(), static_cast<qsizetype>(Texts.LineBreak.size()));
        }
        WriteEndComment();
        return;
    case '{':
        WriteBeginComment();
        FOutputText.append('{');
        NextChar();
        for (char previous = '{'; !FEndOfInput && FCurrentChar != '}'; previous = FCurrentChar, NextChar()) {
            // A CR gives the line-break text and the LF of a CR LF follows it as it is; a lone LF gives
            // the same bytes.
            if (FCurrentChar == '\r' || (FCurrentChar == '\n' && previous != '\r'))
                FOutputText.append(Texts.LineBreak.data(), static_cast<qsizetype>(Texts.LineBreak.size()));
            if (FCurrentChar != '\r') WriteTranslated(TElement::Comment, false);
        }
        if (!FEndOfInput) FOutputText.append('}');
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
        do {
            AppendToToken();
            NextChar();
        } while (!FEndOfInput && IsDigit());
        WriteBeginDigit();
        FOutputText.append(FTokenText);
        WriteEndDigit();
        FTokenText.clear();
    } else if ((FCurrentChar >= 'A' && FCurrentChar <= 'Z') || (FCurrentChar >= 'a' && FCurrentChar <= 'z')) {
        do {
            AppendToToken();
            NextChar();
        } while (!FEndOfInput && (IsLetter() || IsDigit()));
        if (IsReservedWord()) {
            WriteBeginReservedWord();
            FOutputText.append(FTokenText);
            WriteEndReservedWord();
        } else {
            WriteBeginIdentifier();
            FOutputText.append(FTokenText);
            WriteEndIdentifier();
        }
        FTokenText.clear();
    } else {
        // Any other byte stands as it is, but an "&" becomes an entity so that the document stays sound.
        QByteArray entity;
        if (TranslateChar(entity))
            FOutputText.append(entity);
        else
            FOutputText.append(FCurrentChar);
        NextChar();
    }
}

void TParser::WriteOutput() {
    // Written beside the output and renamed over it, so a failed conversion leaves the older output whole.
    platform::WriteFileBytes(FOutputFile, FOutputText);
}
