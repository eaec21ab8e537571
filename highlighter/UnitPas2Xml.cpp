#include "UnitPas2Xml.h"

#include <algorithm>

using namespace std::string_view_literals;

namespace {

// XML forbids the control bytes other than tab, LF and CR: each is written as a reference to the character
// that pictures it (U+2400 plus the byte, U+2421 for DEL), so the page stays well-formed and the byte shows.
bool IsPictured(int b) { return (b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7f; }

constexpr size_t kPictureLength = 8;  // "&#x24NN;"

const std::array<char, 256 * kPictureLength> kPictureTexts = [] {
    std::array<char, 256 * kPictureLength> texts{};
    const char hex[] = "0123456789ABCDEF";
    for (int b = 0; b < 256; ++b) {
        const int picture = b == 0x7f ? 0x21 : b;
        const char text[kPictureLength] = {'&', '#', 'x', '2', '4', hex[(picture >> 4) & 15], hex[picture & 15], ';'};
        std::copy(text, text + kPictureLength, texts.begin() + b * kPictureLength);
    }
    return texts;
}();

const std::array<std::string_view, 256> kByteTexts = [] {
    std::array<std::string_view, 256> texts{};
    for (int b = 0; b < 256; ++b)
        if (IsPictured(b)) texts[b] = std::string_view(kPictureTexts.data() + b * kPictureLength, kPictureLength);
    return texts;
}();

// A blank is two no-break spaces wide, so that indentation shows.
const TScanTexts kXmlTexts{"&#160;&#160;", "&#160;<br/>\r\n", true, &kByteTexts};

}  // namespace

void TPas2Xml::ConvertFile(platform::TProgressSink& ProgressBar) { Convert(ProgressBar, kXmlTexts); }

void TPas2Xml::WriteHeader(const QString&) {
    ReplaceOutput(FSourceIsUtf8 ? "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"sv
                                : "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n"sv);
    Append("<?xml-stylesheet href=\"hello.css\" type=\"text/css\" ?>\r\n"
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
