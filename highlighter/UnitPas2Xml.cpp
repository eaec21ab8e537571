#include "UnitPas2Xml.h"

namespace {

// A blank is two no-break spaces wide, so that indentation shows.
const TScanTexts kXmlTexts{"&#160;&#160;", "&#160;<br/>\r\n", true};

}  // namespace

void TPas2Xml::ConvertFile(platform::TProgressSink& ProgressBar) { Convert(ProgressBar, kXmlTexts); }

void TPas2Xml::WriteHeader(const QString&) {
    FOutputText = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n"
                  "<?xml-stylesheet href=\"hello.css\" type=\"text/css\" ?>\r\n"
                  "<Program>\r\n";
}

void TPas2Xml::WriteFooter() { FOutputText += "</Program>"; }

void TPas2Xml::WriteBlanks() { WriteBlanksWith(kXmlTexts); }

void TPas2Xml::WriteBeginString() { FOutputText += "<String>"; }
void TPas2Xml::WriteEndString() { FOutputText += "</String>"; }
// The element keeps this spelling: the stylesheets written for these documents name it so.
void TPas2Xml::WriteBeginReservedWord() { FOutputText += "<ReseveredWord>"; }
void TPas2Xml::WriteEndReservedWord() { FOutputText += "</ReseveredWord>"; }
void TPas2Xml::WriteBeginComment() { FOutputText += "<Comment>"; }
void TPas2Xml::WriteEndComment() { FOutputText += "</Comment>"; }
void TPas2Xml::WriteBeginDigit() { FOutputText += "<Digit>"; }
void TPas2Xml::WriteEndDigit() { FOutputText += "</Digit>"; }
void TPas2Xml::WriteBeginSymbol() { FOutputText += "<Symbol>"; }
void TPas2Xml::WriteEndSymbol() { FOutputText += "</Symbol>"; }
void TPas2Xml::WriteBeginIdentifier() { FOutputText += "<Identifier>"; }
void TPas2Xml::WriteEndIdentifier() { FOutputText += "</Identifier>"; }

bool TPas2Xml::TranslateChar(QByteArray& S) {
    switch (FCurrentChar) {
    case '<': S = "&lt;"; return true;
    case '>': S = "&gt;"; return true;
    case '&': S = "&amp;"; return true;
    default: return false;
    }
}
