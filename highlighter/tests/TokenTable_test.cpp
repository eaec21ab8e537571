// Every scanning rule, with the exact body both converters write for it.
#include "ConvertHelpers.h"

#include <string_view>

using namespace std::string_view_literals;

namespace {

// XML markup
#define XS(t) "<String>" t "</String>"
#define XR(t) "<ReseveredWord>" t "</ReseveredWord>"
#define XC(t) "<Comment>" t "</Comment>"
#define XD(t) "<Digit>" t "</Digit>"
#define XY(t) "<Symbol>" t "</Symbol>"
#define XI(t) "<Identifier>" t "</Identifier>"
#define XB "&#160;&#160;"
#define XBR "&#160;<br/>\r\n"
// HTML markup
#define HS(t) "<FONT COLOR=\"#FF00FF\">" t "</FONT>"
#define HR(t) "<B><FONT COLOR=\"#000000\">" t "</B></font>"
#define HC(t) "<FONT COLOR=\"#000080\"><I>" t "</I></FONT>"
#define HD(t) "<FONT COLOR=\"#FF0000\">" t "</FONT>"
#define HY(t) "<FONT COLOR=\"#008080\">" t "</FONT>"
#define HI(t) "<FONT color=\"#0000FF\">" t "</FONT>"
#define HB "&nbsp;"
#define HBR "<br>"

struct TokenCase {
    std::string_view source;
    std::string_view xml;
    std::string_view html;
};

const TokenCase kCases[] = {
    // A whole statement line.
    {"x := 1;\r\n", XI("x") XB XY(":") XY("=") XB XD("1") XY(";") XBR,
     HI("x") HB HY(":") HY("=") HB HD("1") HY(";") HBR},
    // Character codes and hexadecimal numbers are runs.
    {"#13#10'a'", XS("#13#10") XS("'a'"), HS("#13#10") HS("'a'")},
    {"$FF $1e $FFx", XD("$FF") XB XD("$1e") XB XD("$FF") XI("x"), HD("$FF") HB HD("$1e") HB HD("$FF") HI("x")},
    // Strings: entities (in an element of their own in XML), blanks, doubled quotes, line ends, no end.
    {"'a<b'", XS("'a") XS("&lt;") XS("b'"), HS("'a&lt;b'")},
    {"'a b&c>'", XS("'a b") XS("&amp;") XS("c") XS("&gt;") XS("'"), HS("'a&nbsp;b&amp;c&gt;'")},
    {"'it''s'", XS("'it'") XS("'s'"), HS("'it'") HS("'s'")},
    {"'a\r\nb'", XS("'a\r\nb'"), HS("'a\r\nb'")},
    {"'abc", XS("'abc"), HS("'abc")},
    {"'", XS("'"), HS("'")},
    // "(*" comments: entities inside the one element, line ends as they are.
    {"(*a<b c*)x", XC("(*a&lt;b c*)") XI("x"), HC("(*a&lt;b&nbsp;c*)") HI("x")},
    {"(*)x", XC("(*)") XI("x"), HC("(*)") HI("x")},
    {"(*\r\n*)", XC("(*\r\n*)"), HC("(*\r\n*)")},
    {"(*", XC("(*"), HC("(*")},
    {"(*ab", XC("(*ab"), HC("(*ab")},
    // "(" and "/" alone, also as the last byte.
    {"(", XY("("), HY("(")},
    {"(a", XY("(") XI("a"), HY("(") HI("a")},
    {"a/", XI("a") XY("/"), HI("a") HY("/")},
    // "//" comments: up to the line end, which they take with them.
    {"// a<b\r\nx", XC("// a") XC("&lt;") XC("b" XBR) XI("x"), HC("//" HB "a&lt;b" HBR) HI("x")},
    {"// note", XC("// note"), HC("//&nbsp;note")},
    {"//", XC("//"), HC("//")},
    {"// x\ry", XC("// x" XBR) XI("y"), HC("//&nbsp;x" HBR) HI("y")},
    // "{" comments: a CR gives the line-break text and the LF after it stays.
    {"{a<b}", XC("{a&lt;b}"), HC("{a&lt;b}")},
    {"{a b\r\nc}x", XC("{a b" XBR "\nc}") XI("x"), HC("{a&nbsp;b" HBR "\nc}") HI("x")},
    {"{abc", XC("{abc"), HC("{abc")},
    // Symbols, numbers, words.
    {"a[1]^.b@,+-*", XI("a") XY("[") XD("1") XY("]") XY("^") XY(".") XI("b") XY("@") XY(",") XY("+") XY("-") XY("*"),
     HI("a") HY("[") HD("1") HY("]") HY("^") HY(".") HI("b") HY("@") HY(",") HY("+") HY("-") HY("*")},
    {"<>", XY("&lt;") XY("&gt;"), HY("&lt;") HY("&gt;")},
    {"3.14", XD("3") XY(".") XD("14"), HD("3") HY(".") HD("14")},
    {"1E5", XD("1") XI("E5"), HD("1") HI("E5")},
    {"_x x_1 x2", XY("_") XI("x") XB XI("x_1") XB XI("x2"), HY("_") HI("x") HB HI("x_1") HB HI("x2")},
    {"Begin end BEGIN Result", XR("Begin") XB XR("end") XB XR("BEGIN") XB XI("Result"),
     HR("Begin") HB HR("end") HB HR("BEGIN") HB HI("Result")},
    // Bytes without a rule stand as they are, but for "&" and, in XML, the control bytes other than tab.
    {"\t&\"!%?\\`|}~\x7f\0\x1a"sv, "\t&amp;\"!%?\\`|}~&#x2421;&#x2400;&#x241A;"sv,
     "\t&amp;\"!%?\\`|}~\x7f\0\x1a"sv},
    // Inside strings and comments a control byte is pictured in place, without an element of its own.
    {"'a\x0c'{\x1a}(*\x01*)// \x7f\r\n", XS("'a&#x240C;'") XC("{&#x241A;}") XC("(*&#x2401;*)") XC("// &#x2421;" XBR),
     HS("'a\x0c'") HC("{\x1a}") HC("(*\x01*)") HC("//&nbsp;\x7f" HBR)},
    // Line ends and blanks between tokens.
    // A lone LF, the line end of Linux sources, is a line end like CR LF.
    {"a\nb", XI("a") XBR XI("b"), HI("a") HBR HI("b")},
    {"// x\ny", XC("// x" XBR) XI("y"), HC("//&nbsp;x" HBR) HI("y")},
    {"{a\nb}x", XC("{a" XBR "\nb}") XI("x"), HC("{a" HBR "\nb}") HI("x")},
    {"a\n\r\nb", XI("a") XBR XBR XI("b"), HI("a") HBR HBR HI("b")},
    {"a\r\nb", XI("a") XBR XI("b"), HI("a") HBR HI("b")},
    {"a\rb", XI("a") XBR XI("b"), HI("a") HBR HI("b")},
    {"a\r", XI("a") XBR, HI("a") HBR},
    {"x  ", XI("x") XB XB, HI("x") HB HB},
    {"\r\n\r\n", XBR XBR, HBR HBR},
    // Code page 936 text passes through strings and comments unchanged.
    {"'\xD6\xD0\xCE\xC4'", XS("'\xD6\xD0\xCE\xC4'"), HS("'\xD6\xD0\xCE\xC4'")},
    {"{\xD6\xD0}(*\xD6\xD0*)// \xD6\xD0", XC("{\xD6\xD0}") XC("(*\xD6\xD0*)") XC("// \xD6\xD0"),
     HC("{\xD6\xD0}") HC("(*\xD6\xD0*)") HC("//" HB "\xD6\xD0")},
    // Outside them the scan is byte by byte: a second byte "A" starts a word, a second byte "}" ends a comment.
    {"\xD6\xD0\xB2" "A", "\xD6\xD0\xB2" XI("A"), "\xD6\xD0\xB2" HI("A")},
    {"{\x81}x}", XC("{\x81}") XI("x") "}", HC("{\x81}") HI("x") "}"},
};

}  // namespace

TEST(TokenTable, XmlBodies) {
    for (const TokenCase& c : kCases)
        EXPECT_EQ(ConvertBody(TDocumentForm::Xml, c.source), Bytes(c.xml)) << Bytes(c.source).toHex(' ').constData();
}

TEST(TokenTable, HtmlBodies) {
    for (const TokenCase& c : kCases)
        EXPECT_EQ(ConvertBody(TDocumentForm::Html, c.source), Bytes(c.html)) << Bytes(c.source).toHex(' ').constData();
}

TEST(TokenTable, EveryKeywordInAnyCaseIsReservedAndOthersAreNot) {
    ASSERT_EQ(KeywordList.size(), 93u);
    for (size_t i = 0; i < KeywordList.size(); ++i) {
        EXPECT_FALSE(KeywordList[i].empty());
        if (i > 0) {
            EXPECT_LT(KeywordList[i - 1], KeywordList[i]);
        }
    }
    EXPECT_EQ(KeywordList.front(), "absolute");
    EXPECT_EQ(KeywordList.back(), "xor");

    std::string source;
    std::string expected;
    for (std::string_view keyword : KeywordList) {
        std::string upper(keyword), mixed(keyword);
        for (size_t i = 0; i < upper.size(); ++i) {
            upper[i] = static_cast<char>(upper[i] - 32);
            if (i % 2 == 0) mixed[i] = upper[i];
        }
        for (const std::string& word : {std::string(keyword), upper, mixed}) {
            source += word + "\r\n";
            expected += "<ReseveredWord>" + word + "</ReseveredWord>" XBR;
        }
    }
    for (const char* word : {"Result", "Self", "True", "False", "beginx", "begi", "xbegin", "end1", "ends"}) {
        source += std::string(word) + "\r\n";
        expected += "<Identifier>" + std::string(word) + "</Identifier>" XBR;
    }
    EXPECT_EQ(ConvertBody(TDocumentForm::Xml, source), Bytes(expected));
}
