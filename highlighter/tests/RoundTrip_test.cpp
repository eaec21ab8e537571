// Dropping the markup of a document and decoding its texts gives the source back, for any source whose
// line ends are CR LF.
#include "ConvertHelpers.h"

#include <random>

namespace {

// Any bytes, with every CR followed by an LF and no other LF.
std::string RandomBytes(std::mt19937& rng) {
    std::string s;
    const int length = std::uniform_int_distribution<int>(0, 120)(rng);
    while (static_cast<int>(s.size()) < length) {
        char c = static_cast<char>(std::uniform_int_distribution<int>(0, 255)(rng));
        if (c == '\n') continue;
        s += c;
        if (c == '\r') s += '\n';
    }
    return s;
}

// Pascal-like text built from the pieces each rule looks for.
std::string RandomTokens(std::mt19937& rng) {
    static const char* const pieces[] = {
        "begin", "End", "procedure", "function", "end", "x", "_y", "a1", "3", "14", "$1F", "#13#10", "'s'",
        "'a<b&c'", "'", "''", "(*", "*)", "(", ")", "{", "}", "//", "/", " ", "  ", "\r\n", "\t", "<", ">",
        "&", "\"", ":=", ";", ".", "\xD6\xD0", "\xB2" "A", "\x81}", "\x7f", "!",
    };
    std::string s;
    const int count = std::uniform_int_distribution<int>(0, 40)(rng);
    for (int i = 0; i < count; ++i)
        s += pieces[std::uniform_int_distribution<size_t>(0, std::size(pieces) - 1)(rng)];
    return s;
}

void ExpectRoundTrip(TDocumentForm form, const std::string& source) {
    const QByteArray document = ConvertBytes(form, Bytes(source));
    const std::string_view text(document.constData(), static_cast<size_t>(document.size()));
    const auto body = ExtractBody(form, text);
    ASSERT_TRUE(body.has_value());
    const auto decoded = DecodeBody(form, *body);
    ASSERT_TRUE(decoded.has_value()) << QByteArray::fromStdString(source).toHex(' ').constData();
    EXPECT_EQ(*decoded, source) << QByteArray::fromStdString(source).toHex(' ').constData();
}

}  // namespace

TEST(RoundTrip, XmlGivesTheSourceBack) {
    std::mt19937 rng(1);
    for (int i = 0; i < 150; ++i) {
        ExpectRoundTrip(TDocumentForm::Xml, RandomBytes(rng));
        ExpectRoundTrip(TDocumentForm::Xml, RandomTokens(rng));
    }
}

TEST(RoundTrip, HtmlGivesTheSourceBack) {
    std::mt19937 rng(2);
    for (int i = 0; i < 150; ++i) {
        ExpectRoundTrip(TDocumentForm::Html, RandomBytes(rng));
        ExpectRoundTrip(TDocumentForm::Html, RandomTokens(rng));
    }
}
