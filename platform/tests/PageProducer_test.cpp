/*
 * Tests TPageProducer, which copies template bytes unchanged except for tags written as <#name
 * params>. Each tag is passed to the OnHTMLTag handler and replaced by the text the handler sets.
 * Recorder installs a handler that records the tag kind, name and parameter lines and writes back
 * "[name]", so the output shows where each tag was cut. The tests also cover TagKind and
 * TagParamValue, reading the template through Content from HTMLFile or HTMLDoc, and a handler's
 * exception reaching the caller.
 */
#include "Exceptions.h"
#include "FileBytes.h"
#include "PageProducer.h"
#include "QtPrinters.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <vector>

using namespace platform;

namespace {

struct SeenTag {
    TTag tag;
    QString name;
    QStringList params;
};

// A producer that records every tag and replaces it by "[name]".
struct Recorder {
    TPageProducer producer;
    std::vector<SeenTag> seen;
    Recorder() {
        producer.OnHTMLTag = [this](TTag tag, const QString& name, const QStringList& params, QString& text) {
            // The handler is expected to receive empty text to fill.
            EXPECT_TRUE(text.isEmpty());
            seen.push_back({tag, name, params});
            text = "[" + name + "]";
        };
    }
};

}  // namespace

TEST(PageProducer, ReplacesTagsAndKeepsEveryOtherByte) {
    // A tag needs < directly followed by #; one left open, or with a quote never closed, stays as
    // plain bytes.
    const struct { const char* in; const char* out; } cases[] = {
        {"", ""},
        {"no tags\r\n<b>bold</b>\n", "no tags\r\n<b>bold</b>\n"},
        {"a<#X>b", "a[X]b"},
        {"<#X><#Y>", "[X][Y]"},
        {"<#IMAGE ImageID=3>", "[IMAGE]"},
        {"<#>", "[]"},
        {"x <#unclosed a=1", "x <#unclosed a=1"},
        {"<#T a=\"unclosed>", "<#T a=\"unclosed>"},
        {"<# >", "[]"},
        {"< #X>", "< #X>"},
        {"\xff\xfe<#X>\x00\x80", "\xff\xfe[X]\x00\x80"},
    };
    for (const auto& c : cases) {
        Recorder r;
        // The length ends at the first NUL, so a case with an embedded NUL is compared only up to
        // it; the explicit sizes below carry a NUL through.
        const QByteArray in(c.in, qsizetype(std::char_traits<char>::length(c.in)));
        EXPECT_EQ(r.producer.ContentFromBytes(in), QByteArray(c.out)) << c.in;
    }
    // The NUL byte in the middle reaches the page too.
    Recorder r;
    EXPECT_EQ(r.producer.ContentFromBytes(QByteArray("a\0<#X>b", 7)), QByteArray("a\0[X]b", 6));
}

TEST(PageProducer, ParsesParametersAsNameValueLines) {
    Recorder r;
    r.producer.ContentFromBytes("<#IMAGE ImageID=7 Title=\"two words > here\"\n Alt=x\"y z\"w>"
                                "<#LinkPage>");
    ASSERT_EQ(r.seen.size(), 2u);
    EXPECT_EQ(r.seen[0].name, "IMAGE");
    // Parameters split at spaces and line breaks outside quotes; the quotes are dropped and what
    // they hold is kept, so x"y z"w becomes xy zw and a quoted > does not end the tag.
    EXPECT_EQ(r.seen[0].params, (QStringList{"ImageID=7", "Title=two words > here", "Alt=xy zw"}));
    EXPECT_TRUE(r.seen[1].params.isEmpty());
    // Names match ignoring case but must match whole, so Image does not find ImageID.
    EXPECT_EQ(TagParamValue(r.seen[0].params, "imageid"), "7");
    EXPECT_EQ(TagParamValue(r.seen[0].params, "Image"), "");
    // The line "ID" has no =, so it yields an empty value and the later ID=5 is never reached.
    EXPECT_EQ(TagParamValue({"ID", "ID=", "ID=5"}, "ID"), "");  // the first line with that name wins
    // Only the first = separates the name from the value.
    EXPECT_EQ(TagParamValue({"ID=4=5"}, "id"), "4=5");
}

TEST(PageProducer, TagKindsIgnoreLetterCase) {
    const struct { const char* name; TTag tag; } cases[] = {
        {"IMAGE", TTag::tgImage},     {"image", TTag::tgImage},   {"Link", TTag::tgLink},
        {"TABLE", TTag::tgTable},     {"ImageMap", TTag::tgImageMap}, {"object", TTag::tgObject},
        {"EMBED", TTag::tgEmbed},     {"LinkPage", TTag::tgCustom}, {"IMAGES", TTag::tgCustom},
        {"", TTag::tgCustom},
    };
    // Names match the listed kinds whole and in any letter case; IMAGES or an empty name is
    // tgCustom.
    for (const auto& c : cases) EXPECT_EQ(TagKind(QString::fromUtf8(c.name)), c.tag) << c.name;
}

TEST(PageProducer, ReplacementIsUtf8AndTagsWithoutHandlerVanish) {
    TPageProducer plain;
    // With no handler set, a tag and its parameters are dropped from the page.
    EXPECT_EQ(plain.ContentFromBytes("a<#X y=1>b"), QByteArray("ab"));

    TPageProducer p;
    p.OnHTMLTag = [](TTag, const QString&, const QStringList&, QString& text) { text = QStringLiteral("前一页"); };
    // The replacement text is written to the page in UTF-8.
    EXPECT_EQ(p.ContentFromBytes("<#X>"), QStringLiteral("前一页").toUtf8());
    // A tag name written in UTF-8 reaches the handler as text.
    Recorder r;
    r.producer.ContentFromBytes(QStringLiteral("<#图片 名=值>").toUtf8());
    ASSERT_EQ(r.seen.size(), 1u);
    EXPECT_EQ(r.seen[0].name, QStringLiteral("图片"));
    EXPECT_EQ(r.seen[0].params, QStringList{QStringLiteral("名=值")});
}

TEST(PageProducer, ReadsTheTemplateFileOrRaises) {
    QTemporaryDir dir;
    Recorder r;
    r.producer.HTMLFile = dir.path() + "/t.htm";
    // With HTMLFile set and no such file, Content raises EFOpenError.
    EXPECT_THROW(r.producer.Content(), EFOpenError);
    WriteFileBytes(dir.path() + "/t.htm", "<p><#LinkPage></p>\r\n");
    r.producer.HTMLDoc = "ignored while a file is named";
    // While HTMLFile names a file, its bytes are used and HTMLDoc is not.
    EXPECT_EQ(r.producer.Content(), QByteArray("<p>[LinkPage]</p>\r\n"));
    r.producer.HTMLFile.clear();
    // With HTMLFile empty, Content returns the text of HTMLDoc.
    EXPECT_EQ(r.producer.Content(), QByteArray("ignored while a file is named"));
}

TEST(PageProducer, AnErrorOfTheHandlerReachesTheCaller) {
    TPageProducer p;
    p.OnHTMLTag = [](TTag, const QString&, const QStringList&, QString&) { throw EConvertError("bad"); };
    // The handler's exception leaves ContentFromBytes with its own type.
    EXPECT_THROW(p.ContentFromBytes("<#IMAGE ImageID=x>"), EConvertError);
}
