#include "UnitPas2Html.h"

#include "BuildConstants.h"
#include "CodePage.h"

#include <QList>

namespace {

const TScanTexts kHtmlTexts{"&nbsp;", "<br>", false};

// The file name of a path as page text in code page 936: markup characters escaped, and characters the
// code page lacks as character references.
QByteArray TitleText(const QString& path) {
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
    FOutputText = "<html>\r\n"
                  "<head>\r\n"
                  "<meta http-equiv=\"Content-Language\" content=\"en-us\">\r\n"
                  "<meta name=\"GENERATOR\" content=\"Velmont 1.0\">\r\n"
                  "<meta name=\"ProgId\" content=\"Velmont.Document\">\r\n"
                  "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
                  "<title>";
    FOutputText += TitleText(S);
    FOutputText += " </title>\r\n"
                   "<link rel=\"stylesheet\" href=\"style.css\">\r\n"
                   "</head>\r\n"
                   "<BODY BGCOLOR=\"#FFFFFF\">\r\n"
                   "<font color=#0000FF>";
}

void TPas2Html::WriteFooter() {
    FOutputText += "</font>\r\n\r\n"
                   "<HR><CENTER><I><p>Created by Velmont 1.0</p> \r\n"
                   "<p> ";
    FOutputText += platform::ToGbk(QString::fromUtf8("作者：") + QString::fromUtf8(kAuthorName));
    FOutputText += "</p>\r\n"
                   "<p> E-mail:";
    FOutputText += ContactMailAddress;
    FOutputText += "</p></CENTER></I>\r\n"
                   "</BODY> </HTML>";
}

void TPas2Html::WriteBlanks() { WriteBlanksWith(kHtmlTexts); }

void TPas2Html::WriteBeginString() { FOutputText += "<FONT COLOR=\"#FF00FF\">"; }
void TPas2Html::WriteEndString() { FOutputText += "</FONT>"; }

void TPas2Html::WriteBeginReservedWord() {
    // Every reserved word passes here in source order: a rule goes between an "end" and the routine after it.
    FPrevWord = FLastWord;
    FLastWord = FTokenText;
    if (FPrevWord == "end" && (FLastWord == "procedure" || FLastWord == "function")) FOutputText += "<hr>";
    FOutputText += "<B><FONT COLOR=\"#000000\">";
}

// The bold and font tags close crossed over; browsers forgive it, and pages already made read so.
void TPas2Html::WriteEndReservedWord() { FOutputText += "</B></font>"; }
void TPas2Html::WriteBeginComment() { FOutputText += "<FONT COLOR=\"#000080\"><I>"; }
void TPas2Html::WriteEndComment() { FOutputText += "</I></FONT>"; }
void TPas2Html::WriteBeginDigit() { FOutputText += "<FONT COLOR=\"#FF0000\">"; }
void TPas2Html::WriteEndDigit() { FOutputText += "</FONT>"; }
void TPas2Html::WriteBeginSymbol() { FOutputText += "<FONT COLOR=\"#008080\">"; }
void TPas2Html::WriteEndSymbol() { FOutputText += "</FONT>"; }
void TPas2Html::WriteBeginIdentifier() { FOutputText += "<FONT color=\"#0000FF\">"; }
void TPas2Html::WriteEndIdentifier() { FOutputText += "</FONT>"; }

bool TPas2Html::TranslateChar(QByteArray& S) {
    switch (FCurrentChar) {
    case ' ': S = "&nbsp;"; return true;
    case '<': S = "&lt;"; return true;
    case '>': S = "&gt;"; return true;
    case '&': S = "&amp;"; return true;
    default: return false;
    }
}
