#include "CodePage.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(CodePageTest, ConvertsChineseTextBothWays) {
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("NoPassWord"), "NoPassWord"},
        {QStringLiteral("中文.jpg"), "\xD6\xD0\xCE\xC4.jpg"},
        {QStringLiteral("€"), "\x80"},
        {QString(), QByteArray()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToGbk(c.text), c.bytes) << c.text.toStdString();
        EXPECT_EQ(FromGbk(c.bytes), c.text) << c.text.toStdString();
    }
}

TEST(CodePageTest, ReplacesWhatTheCodePageCannotHold) {
    EXPECT_EQ(ToGbk(QStringLiteral("a\uD55Cb\U0001F600c")), "a?b?c");
    // A lead byte without a trail byte, in the middle and at the end.
    EXPECT_EQ(FromGbk("a\xD6 b\xD6"), QStringLiteral("a\uFFFD b\uFFFD"));
}
