#include "UnitPas2Html.h"

#include "BuildConstants.h"
#include "CodePage.h"

#include <QList>

using namespace std::string_view_literals;

namespace {

const TScanTexts kHtmlTexts{"&nbsp;", "<br>", false};

// The page's own text in the page's encoding: UTF-8, or code page 936 where utf8 is false.
QByteArray PageText(const QString& text, bool utf8) { return utf8 ? text.toUtf8() : platform::ToGbk(text); }

// The file name of a path as page text: markup characters escaped; in code page 936, characters the code
// page lacks as character references.
QByteArray TitleText(const QString& path, bool utf8) {
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    QByteArray text;
    for (const char32_t c : name.toUcs4()) {
        switch (c) {
        case '&': text += "&amp;"; continue;
        case '<': text += "&lt;"; continue;
        case '>': text += "&gt;"; continue;
        case '"': text += "&quot;"; continue;
        default: break;
        }
        if (c < 0x80) {
            text += static_cast<char>(c);
            continue;
        }
        if (utf8) {
            text += QString::fromUcs4(&c, 1).toUtf8();
            continue;
        }
        bool ok = false;
        const QByteArray gbk = platform::ToGbk(QString::fromUcs4(&c, 1), &ok);
        text += ok ? gbk : "&#" + QByteArray::number(static_cast<uint>(c)) + ";";
    }
    return text;
}

}  // namespace

void TPas2Html::ConvertFile(platform::TProgressSink& ProgressBar) {
    FPrevWord.clear();
    FLastWord.clear();
    Convert(ProgressBar, kHtmlTexts);
}

void TPas2Html::WriteHeader(const QString& S) {
    ReplaceOutput("<html>\r\n"
                  "<head>\r\n"
                  "<meta http-equiv=\"Content-Language\" content=\"en-us\">\r\n"
                  "<meta name=\"GENERATOR\" content=\"Velmont 1.0\">\r\n"
                  "<meta name=\"ProgId\" content=\"Velmont.Document\">\r\n"
                  "<meta http-equiv=\"Content-Type\" content=\"text/html; charset="sv);
    Append(FSourceIsUtf8 ? "utf-8"sv : "gb2312"sv);
    Append("\">\r\n"
           "<title>"sv);
    const QByteArray title = TitleText(S, FSourceIsUtf8);
    Append(std::string_view(title.constData(), static_cast<size_t>(title.size())));
    Append(" </title>\r\n"
           "<link rel=\"stylesheet\" href=\"style.css\">\r\n"
           "</head>\r\n"
           "<BODY BGCOLOR=\"#FFFFFF\">\r\n"
           "<font color=#0000FF>"sv);
}

void TPas2Html::WriteFooter() {
    Append("</font>\r\n\r\n"
           "<HR><CENTER><I><p>Created by Velmont 1.0</p> \r\n"
           "<p> "sv);
    const QByteArray author = PageText(QString::fromUtf8("作者：") + QString::fromUtf8(kAuthorName), FSourceIsUtf8);
    Append(std::string_view(author.constData(), static_cast<size_t>(author.size())));
    Append("</p>\r\n"
           "<p> E-mail:"sv);
    Append(ContactMailAddress);
    Append("</p></CENTER></I>\r\n"
           "</BODY> </HTML>"sv);
}

void TPas2Html::WriteBlanks() { WriteBlanksWith(kHtmlTexts); }

void TPas2Html::WriteBeginString() { Append("<FONT COLOR=\"#FF00FF\">"sv); }
void TPas2Html::WriteEndString() { Append("</FONT>"sv); }

void TPas2Html::WriteBeginReservedWord() {
    // Every reserved word passes here in source order: a rule goes between an "end" and the routine after it.
    // Copied: the token text refers to the source, which is freed when the conversion ends.
    FPrevWord.swap(FLastWord);
    FLastWord.assign(FTokenText.constData(), static_cast<size_t>(FTokenText.size()));
    if (FPrevWord == "end"sv && (FLastWord == "procedure"sv || FLastWord == "function"sv)) Append("<hr>"sv);
    Append("<B><FONT COLOR=\"#000000\">"sv);
}

// The bold and font tags close crossed over; browsers forgive it, and pages already made read so.
void TPas2Html::WriteEndReservedWord() { Append("</B></font>"sv); }
void TPas2Html::WriteBeginComment() { Append("<FONT COLOR=\"#000080\"><I>"sv); }
void TPas2Html::WriteEndComment() { Append("</I></FONT>"sv); }
void TPas2Html::WriteBeginDigit() { Append("<FONT COLOR=\"#FF0000\">"sv); }
void TPas2Html::WriteEndDigit() { Append("</FONT>"sv); }
void TPas2Html::WriteBeginSymbol() { Append("<FONT COLOR=\"#008080\">"sv); }
void TPas2Html::WriteEndSymbol() { Append("</FONT>"sv); }
void TPas2Html::WriteBeginIdentifier() { Append("<FONT color=\"#0000FF\">"sv); }
void TPas2Html::WriteEndIdentifier() { Append("</FONT>"sv); }

bool TPas2Html::TranslateChar(std::string_view& S) {
    switch (FCurrentChar) {
    case ' ': S = "&nbsp;"; return true;
    case '<': S = "&lt;"; return true;
    case '>': S = "&gt;"; return true;
    case '&': S = "&amp;"; return true;
    default: return false;
    }
}
