// The XML document is well-formed XML whatever bytes the source holds.
#include "ConvertHelpers.h"
#include "GeneratedSource.h"
#include "XmlRead.h"

namespace {

// The parsed text after the header's line end, with the converter's texts turned back into the source
// bytes they stand for.
QByteArray SourceOf(const QString& text) {
    if (!text.startsWith(u'\n')) return "?no line end after the root element?";
    QString s = text.sliced(1);
    s.replace(QStringLiteral(u"\u00a0\n"), QStringLiteral("\r\n"));  // the line-break text around <br/>
    s.replace(QStringLiteral(u"\u00a0\u00a0"), QStringLiteral(" "));  // the blank text
    for (char16_t b = 0; b < 0x20; ++b) s.replace(QChar(0x2400 + b), QChar(b));
    s.replace(QChar(0x2421), QChar(0x7f));
    return s.toLatin1();
}

bool IsControlByte(int b) { return (b < 0x20 && b != '\t' && b != '\n' && b != '\r') || b == 0x7f; }

}  // namespace

TEST(XmlDocument, EveryByteInEveryTokenKindParses) {
    const struct { const char* kind; QByteArray before, after; } contexts[] = {
        {"alone", "", ""},
        {"string", "'a", "b'"},
        {"brace comment", "{a", "b}"},
        {"paren comment", "(*a", "b*)"},
        {"line comment", "// a", "b\r\n"},
        {"character code", "#1", "2"},
        {"hexadecimal number", "$A", "B"},
        {"number", "12", "34"},
        {"identifier", "ab", "cd"},
        {"reserved word", "begin", " x"},
        {"symbols", "+", "-"},
    };
    for (const auto& context : contexts) {
        for (int b = 0; b < 256; ++b) {
            const QByteArray source = context.before + static_cast<char>(b) + context.after;
            const QByteArray document = ConvertBytes(TDocumentForm::Xml, source);
            const TParsedXml parsed = ParseAsDeclared(document);
            const std::string where = std::string(context.kind) + ", byte " + std::to_string(b);
            ASSERT_EQ(parsed.error, QString()) << where << "\n" << document.toStdString();
            if (IsControlByte(b)) {
                const QChar picture(b == 0x7f ? 0x2421 : 0x2400 + b);
                EXPECT_EQ(parsed.text.count(picture), 1) << where;
            }
            // A CR or LF turns into a line end, and a byte beyond ASCII may pair with its neighbour in code
            // page 936; any other byte comes back exactly, with its neighbours.
            if (b < 0x80 && b != '\r' && b != '\n') EXPECT_EQ(SourceOf(parsed.text), source) << where;
        }
    }
}

TEST(XmlDocument, RandomSourcesParse) {
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        const QByteArray source = GenerateVariedSource(seed, 2000);
        const QByteArray document = ConvertBytes(TDocumentForm::Xml, source);
        EXPECT_EQ(ParseAsDeclared(document).error, QString()) << "seed " << seed;
    }
}
