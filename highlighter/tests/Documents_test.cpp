// Whole documents: header and footer bytes, the page title, and the rule between routines.
#include "ConvertHelpers.h"

#include <QDir>

namespace {

// This is the header when the source is not wholly UTF-8 beyond ASCII (the Encoding tests show the
// other declaration). Unlike the HTML header, it carries no file name.
const QByteArray kXmlHeader =
    "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n"
    "<?xml-stylesheet href=\"hello.css\" type=\"text/css\" ?>\r\n"
    "<Program>\r\n";

// The title is the escaped file name followed by one space. The body then opens inside a blue font
// element that the footer's leading </font> closes.
QByteArray HtmlHeader(const QByteArray& title) {
    return "<html>\r\n"
           "<head>\r\n"
           "<meta http-equiv=\"Content-Language\" content=\"en-us\">\r\n"
           "<meta name=\"GENERATOR\" content=\"Velmont 1.0\">\r\n"
           "<meta name=\"ProgId\" content=\"Velmont.Document\">\r\n"
           "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"
           "<title>" + title + " </title>\r\n"
           "<link rel=\"stylesheet\" href=\"style.css\">\r\n"
           "</head>\r\n"
           "<BODY BGCOLOR=\"#FFFFFF\">\r\n"
           "<font color=#0000FF>";
}

// "作者：璐摩拉" in code page 936.
const QByteArray kHtmlFooter =
    "</font>\r\n\r\n"
    "<HR><CENTER><I><p>Created by Velmont 1.0</p> \r\n"
    "<p> \xD7\xF7\xD5\xDF\xA3\xBA\xE8\xB4\xC4\xA6\xC0\xAD</p>\r\n"
    "<p> E-mail:dev@example.com</p></CENTER></I>\r\n"
    "</BODY> </HTML>";

QByteArray HtmlBody(std::string_view source) { return ConvertBody(TDocumentForm::Html, source); }

}  // namespace

TEST(Documents, EmptySourceGivesHeaderAndFooterOnly) {
    // Pins the expected header's own length, so an edit to kXmlHeader is caught separately from
    // the converter's output.
    ASSERT_EQ(kXmlHeader.size(), 106);
    EXPECT_EQ(ConvertBytes(TDocumentForm::Xml, ""), kXmlHeader + "</Program>");
    // Only the HTML page takes its title from the file name given to ConvertBytes.
    EXPECT_EQ(ConvertBytes(TDocumentForm::Html, "", "Demo.pas"), HtmlHeader("Demo.pas") + kHtmlFooter);
}

TEST(Documents, HeaderAndFooterFrameTheBody) {
    EXPECT_EQ(ConvertBytes(TDocumentForm::Xml, "x"), kXmlHeader + "<Identifier>x</Identifier></Program>");
    EXPECT_EQ(ConvertBytes(TDocumentForm::Html, "x", "Demo.pas"),
              HtmlHeader("Demo.pas") + "<FONT color=\"#0000FF\">x</FONT>" + kHtmlFooter);
}

TEST(Documents, TitleIsTheEscapedFileNameInCodePage936) {
    const struct { const char* name; QByteArray title; } cases[] = {
        {"Demo.pas", "Demo.pas"},
        {"a<b>&\"c\".pas", "a&lt;b&gt;&amp;&quot;c&quot;.pas"},
        {"a:b.pas", "a:b.pas"},  // only "/" separates folders here
        {"源码.pas", "\xD4\xB4\xC2\xEB.pas"},
        {"x\xF0\x9F\x98\x80.pas", "x&#128512;.pas"},  // a character code page 936 lacks
    };
    for (const auto& c : cases) {
        const QByteArray page = ConvertBytes(TDocumentForm::Html, "", QString::fromUtf8(c.name));
        EXPECT_EQ(page, HtmlHeader(c.title) + kHtmlFooter) << c.name;
    }
}

TEST(Documents, RuleBetweenRoutinesOnlyAfterExactlyEnd) {
    // A rule precedes procedure or function only when the last reserved word before it is exactly
    // lower-case end, and the keyword itself is lower case. Strings, comments, symbols, digits and
    // blanks in between keep that state, and any other reserved word such as var clears it.
    const struct { const char* source; int rules; } cases[] = {
        {"end procedure", 1},
        {"end function", 1},
        {"end; x := 'a' {c} // d\r\n 1 procedure", 1},  // only reserved words count
        {"procedure end function end procedure", 2},
        {"End Procedure", 0},
        {"END procedure", 0},
        {"end Function", 0},
        {"end; var procedure", 0},
        {"end end procedure", 1},
        {"procedure function", 0},
        {"endprocedure", 0},
    };
    for (const auto& c : cases) {
        const QByteArray body = HtmlBody(c.source);
        // Counting the rules glued to their keyword as well checks that each rule sits directly
        // before procedure or function.
        EXPECT_EQ(body.count("<hr>"), c.rules) << c.source;
        EXPECT_EQ(body.count("<hr><B><FONT COLOR=\"#000000\">procedure</B></font>") +
                      body.count("<hr><B><FONT COLOR=\"#000000\">function</B></font>"),
                  c.rules)
            << c.source;
    }
    // Each CR LF becomes <br>, and the rule comes after them, so the blank lines stay above it.
    EXPECT_EQ(HtmlBody("end;\r\n\r\nprocedure P;"),
              "<B><FONT COLOR=\"#000000\">end</B></font><FONT COLOR=\"#008080\">;</FONT><br><br><hr>"
              "<B><FONT COLOR=\"#000000\">procedure</B></font>&nbsp;<FONT color=\"#0000FF\">P</FONT>"
              "<FONT COLOR=\"#008080\">;</FONT>");
    // The XML form writes no rule at all.
    EXPECT_FALSE(ConvertBytes(TDocumentForm::Xml, "end procedure").contains("<hr>"));
}

TEST(Documents, RuleStateStartsAfreshWithEachConversion) {
    QTemporaryDir dir;
    WriteFile(dir.filePath("a.pas"), "end");
    WriteFile(dir.filePath("b.pas"), "procedure");
    // A single converter is used twice. The end that closes a.pas must not carry over to the
    // procedure that opens b.pas, and since both runs write out.htm, only b's document is checked.
    TPas2Html converter;
    TRecordingProgress progress;
    converter.SetOutputFile(dir.filePath("out.htm"));
    converter.SetInputFile(dir.filePath("a.pas"));
    converter.ConvertFile(progress);
    converter.SetInputFile(dir.filePath("b.pas"));
    converter.ConvertFile(progress);
    EXPECT_FALSE(ReadFile(dir.filePath("out.htm")).contains("<hr>"));
}
