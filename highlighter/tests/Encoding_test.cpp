// Both documents declare the encoding the source is in: UTF-8 for a source that is wholly UTF-8 beyond
// ASCII, code page 936 for every other; the converter's own text follows the declaration.
#include "BuildConstants.h"
#include "ConvertHelpers.h"
#include "XmlRead.h"

#include "CodePage.h"

namespace {

// A routine with Chinese text in comments, a string and a name.
const QString kChineseSource = QString::fromUtf8(
    "{ 中文注释 }\r\n"
    "procedure 测试;\r\n"
    "begin\r\n"
    "  S := '你好，世界';  // 结束\r\n"
    "end;\r\n");

// The Chinese text inside the comment, the routine name, the string and the line comment of
// kChineseSource. Each must decode intact in both encodings.
const QStringList kChineseTexts = {QString::fromUtf8("中文注释"), QString::fromUtf8("测试"),
                                   QString::fromUtf8("你好，世界"), QString::fromUtf8("结束")};

}  // namespace

TEST(Encoding, Utf8SourceIsDeclaredUtf8AndReadsBack) {
    const QByteArray source = kChineseSource.toUtf8();

    // The XML reader decodes the bytes by the document's own declaration.
    const QByteArray document = ConvertBytes(TDocumentForm::Xml, source);
    EXPECT_TRUE(document.startsWith(kUtf8Declaration));
    // QXmlStreamReader decodes by the declared encoding, so a wrong declaration would garble the
    // Chinese texts and the contains checks below would fail.
    QXmlStreamReader reader(document);
    const TParsedXml parsed = ParseXml(reader);
    EXPECT_EQ(parsed.error, QString());
    for (const QString& text : kChineseTexts) EXPECT_TRUE(parsed.text.contains(text)) << text.toStdString();

    const QByteArray page = ConvertBytes(TDocumentForm::Html, source, QString::fromUtf8("源码.pas"));
    // With a UTF-8 source the whole page switches, not only the body: the charset, the title and
    // the footer's author line are all in UTF-8.
    EXPECT_TRUE(page.contains("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"));
    EXPECT_TRUE(page.contains(QString::fromUtf8("<title>源码.pas </title>").toUtf8()));
    EXPECT_TRUE(page.contains(("<p> " + QString::fromUtf8("作者：") + QString::fromUtf8(kAuthorName) + "</p>").toUtf8()));
    EXPECT_TRUE(page.contains(QString::fromUtf8("'你好，世界'").toUtf8()));
    // Decoding and re-encoding changes any bytes that are not valid UTF-8, so equality shows that
    // no code page 936 byte slipped into the page.
    EXPECT_EQ(QString::fromUtf8(page).toUtf8(), page) << "the page is not UTF-8 throughout";
}

TEST(Encoding, CodePage936SourceKeepsItsDeclarationAndReadsBack) {
    bool ok = false;
    // ToGbk reports through ok whether every character had a code page 936 form, and the test
    // stops if one did not.
    const QByteArray source = platform::ToGbk(kChineseSource, &ok);
    ASSERT_TRUE(ok);

    const QByteArray document = ConvertBytes(TDocumentForm::Xml, source);
    EXPECT_TRUE(document.startsWith(kGbDeclaration));
    QXmlStreamReader reader(document);
    const TParsedXml parsed = ParseXml(reader);
    EXPECT_EQ(parsed.error, QString());
    for (const QString& text : kChineseTexts) EXPECT_TRUE(parsed.text.contains(text)) << text.toStdString();

    const QByteArray page = ConvertBytes(TDocumentForm::Html, source, QString::fromUtf8("源码.pas"));
    EXPECT_TRUE(page.contains("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">\r\n"));
    // The title is the Unicode file name converted to code page 936 bytes.
    EXPECT_TRUE(page.contains("<title>" + platform::ToGbk(QString::fromUtf8("源码.pas")) + " </title>"));
    EXPECT_TRUE(page.contains("<p> " + platform::ToGbk(QString::fromUtf8("作者：") + QString::fromUtf8(kAuthorName)) + "</p>"));
    // The whole page is decoded from code page 936 before the string token is searched for.
    EXPECT_TRUE(platform::FromGbk(page).contains(QString::fromUtf8("'你好，世界'")));
}

TEST(Encoding, Utf8OnlyForAWholeUtf8SourceBeyondAscii) {
    // UTF-8 is chosen only when the source has a byte beyond ASCII and all its bytes form valid
    // UTF-8 that an XML document may hold. Pure ASCII, stray bytes, truncated sequences, overlong
    // forms, surrogates, values past U+10FFFF and U+FFFF all leave code page 936.
    const struct { const char* what; QByteArray source; bool utf8; } cases[] = {
        {"ASCII only", "x := 1;", false},
        {"UTF-8 text", "{ \xE4\xB8\xAD\xE6\x96\x87 } x", true},
        {"a four-byte character", "'\xF0\x9F\x98\x80'", true},
        {"characters beyond ASCII first and last", "\xC3\xA9x\xC3\xA9", true},
        {"code page 936 text", "{ \xD6\xD0\xCE\xC4 }", false},
        {"UTF-8 with one stray byte", "{ \xE4\xB8\xAD\xE6\x96\x87 \xFF }", false},
        {"UTF-8 cut off at the end", "{ \xE4\xB8\xAD }\xE6\x96", false},
        {"an overlong form", "\xC0\x80", false},
        {"a surrogate", "\xED\xA0\x80", false},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
        {"U+FFFF, which no XML document may hold", "\xEF\xBF\xBF", false},
    };
    for (const auto& c : cases) {
        const QByteArray document = ConvertBytes(TDocumentForm::Xml, c.source);
        // The XML and HTML forms must make the same choice for each source.
        EXPECT_TRUE(document.startsWith(c.utf8 ? kUtf8Declaration : kGbDeclaration)) << c.what;
        const QByteArray page = ConvertBytes(TDocumentForm::Html, c.source);
        EXPECT_TRUE(page.contains(c.utf8 ? "charset=utf-8\">" : "charset=gb2312\">")) << c.what;
    }
}
