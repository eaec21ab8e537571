#include "UnitPas2Xml.h"

using namespace std::string_view_literals;

namespace {

// A blank is two no-break spaces wide, so that indentation shows.
const TScanTexts kXmlTexts{"&#160;&#160;", "&#160;<br/>\r\n", true};

}  // namespace

void TPas2Xml::ConvertFile(platform::TProgressSink& ProgressBar) { Convert(ProgressBar, kXmlTexts); }

void TPas2Xml::WriteHeader(const QString&) {
    ReplaceOutput("<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n"
                  "<?xml-stylesheet href=\"hello.css\" type=\"text/css\" ?>\r\n"
                  "<Program>\r\n"sv);
}

void TPas2Xml::WriteFooter() { Append("</Program>"sv); }

void TPas2Xml::WriteBlanks() { WriteBlanksWith(kXmlTexts); }

void TPas2Xml::WriteBeginString() { Append("<String>"sv); }
void TPas2Xml::WriteEndString() { Append("</String>"sv); }
// The element keeps this spelling: the stylesheets written for these documents name it so.
void TPas2Xml::WriteBeginReservedWord() { Append("<ReseveredWord>"sv); }
void TPas2Xml::WriteEndReservedWord() { Append("</ReseveredWord>"sv); }
void TPas2Xml::WriteBeginComment() { Append("<Comment>"sv); }
void TPas2Xml::WriteEndComment() { Append("</Comment>"sv); }
void TPas2Xml::WriteBeginDigit() { Append("<Digit>"sv); }
void TPas2Xml::WriteEndDigit() { Append("</Digit>"sv); }
void TPas2Xml::WriteBeginSymbol() { Append("<Symbol>"sv); }
void TPas2Xml::WriteEndSymbol() { Append("</Symbol>"sv); }
void TPas2Xml::WriteBeginIdentifier() { Append("<Identifier>"sv); }
void TPas2Xml::WriteEndIdentifier() { Append("</Identifier>"sv); }

bool TPas2Xml::TranslateChar(std::string_view& S) {
    switch (FCurrentChar) {
    case '<': S = "&lt;"; return true;
    case '>': S = "&gt;"; return true;
    case '&': S = "&amp;"; return true;
    default: return false;
    }
}
