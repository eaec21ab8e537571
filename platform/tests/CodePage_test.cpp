/*
 * Checks GBK conversion both ways: exact round trips for ASCII and Chinese text, replacement of
 * what cannot convert with the ok flag cleared, and a long text.
 */
#include "CodePage.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(CodePage, ConvertsBothWaysExactly) {
    const struct { const char* utf8; QByteArray gbk; } cases[] = {
        {"", ""},
        {"plain ASCII 0-9 <&>", "plain ASCII 0-9 <&>"},
        {"作者：", "\xD7\xF7\xD5\xDF\xA3\xBA"},
        {"Lumora 开发组", "Lumora \xBF\xAA\xB7\xA2\xD7\xE9"},
        {"璐摩拉", "\xE8\xB4\xC4\xA6\xC0\xAD"},
    };
    for (const auto& c : cases) {
        bool ok = false;
        EXPECT_EQ(ToGbk(QString::fromUtf8(c.utf8), &ok), c.gbk) << c.utf8;
        EXPECT_TRUE(ok) << c.utf8;
        EXPECT_EQ(FromGbk(c.gbk, &ok), QString::fromUtf8(c.utf8)) << c.utf8;
        EXPECT_TRUE(ok) << c.utf8;
    }
}

TEST(CodePage, ReplacesWhatTheCodePageCannotHoldAndGoesOn) {
    bool ok = true;
    // The emoji has no GBK form and becomes a single '?', yet the text after it still converts, so
    // 中 comes out as D6 D0.
    EXPECT_EQ(ToGbk(QString::fromUtf8("a\xF0\x9F\x98\x80" "b中"), &ok), QByteArray("a?b\xD6\xD0"));
    EXPECT_FALSE(ok);

    const struct { QByteArray gbk; const char* utf8; } bad[] = {
        {"\xFF" "a", "\xEF\xBF\xBD" "a"},                   // no lead byte
        {"a\xD6", "a\xEF\xBF\xBD"},                         // lead byte cut off at the end
        {"\xD6\xD0\xFF\xD6\xD0", "中\xEF\xBF\xBD中"},       // a bad byte between two good pairs
    };
    for (const auto& c : bad) {
        // Reset before each case so that the false below shows FromGbk cleared it.
        ok = true;
        EXPECT_EQ(FromGbk(c.gbk, &ok), QString::fromUtf8(c.utf8)) << c.gbk.toHex().constData();
        EXPECT_FALSE(ok);
    }
}

TEST(CodePage, LongTextCrossesTheConversionBuffer) {
    QString text;
    for (int i = 0; i < 5000; ++i) text += QString::fromUtf8("中a");
    const QByteArray gbk = ToGbk(text);
    // Each "中a" is two GBK bytes plus one ASCII byte, so 5000 of them give 15000 bytes.
    ASSERT_EQ(gbk.size(), 15000);
    EXPECT_EQ(FromGbk(gbk), text);
}
