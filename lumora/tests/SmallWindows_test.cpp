#include "Application.h"
#include "BuildConstants.h"
#include "Lumora.h"
#include "QtPrinters.h"
#include "Shell.h"
#include "UnitFormBrowse.h"
#include "UnitFormFlash.h"
#include "UnitUp.h"

#include <QEnterEvent>
#include <QFontInfo>
#include <QTest>
#include <gtest/gtest.h>

using namespace platform;

namespace {

class SmallWindows : public ::testing::Test {
protected:
    void SetUp() override {
        Application().Reset();
        program.Start();
    }
    void TearDown() override { Application().Reset(); }
    ScriptedShell shell;
    TLumoraProgram program;
};

// A font the windows ask for, the families that are right for it, what goes wrong in another, and the Debian
// package that brings one of them.
struct FontCase {
    const char* use;
    QFont font;
    QStringList right;
    const char* otherwise;
    const char* package;
};

}  // namespace

// Fixed-size windows are laid out for Arial's widths (the splash's contact link fills its line), and the Chinese
// texts need a face with their glyphs. A machine without the faces fails here, naming what to install, rather
// than only in a geometry test further on.
TEST_F(SmallWindows, FormsFontsResolveToFacesWithTheirMetricsAndGlyphs) {
    ASSERT_NE(LinkLabel, nullptr);
    const FontCase cases[] = {
        {"Arial (the splash's contact link)", LinkLabel->font(), {"Liberation Sans", "Arimo", "Arial"},
         "its texts take other widths than the fixed-size windows are laid out for", "fonts-liberation2"},
        {"the programs' font (for their Chinese texts)", QApplication::font(), {"WenQuanYi Micro Hei"},
         "their glyphs may be missing", "fonts-wqy-microhei"},
    };
    for (const FontCase& c : cases) {
        const QString family = QFontInfo(c.font).family();
        EXPECT_TRUE(c.right.contains(family))
            << c.use << " resolves to \"" << family.toStdString() << "\", none of " << c.right.join(", ").toStdString()
            << ", so " << c.otherwise << ": install the Debian package " << c.package << " (bash build.sh does)";
    }
}

TEST_F(SmallWindows, AboutAndItsToolButtonShowTheSplashWhichAClickOnThePictureHides) {
    FormBrowse->About1->trigger();
    EXPECT_TRUE(FormFlash->isVisible());
    QTest::mouseClick(FormFlash->Image1, Qt::LeftButton, {}, QPoint(200, 100));
    EXPECT_FALSE(FormFlash->isVisible());
    FormBrowse->ToolButton4->click();
    EXPECT_TRUE(FormFlash->isVisible());
    QTest::mouseClick(FormFlash->Image1, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_FALSE(FormFlash->isVisible());
    EXPECT_FALSE(Application().Terminated());
    EXPECT_EQ(FormFlash->Image1->pixmap().size(), QSize(403, 269));
    EXPECT_EQ(FormFlash->size(), QSize(403, 269));
}

TEST_F(SmallWindows, ContactLinkLooksLikeALinkUnderTheMouseAndStartsTheMailProgram) {
    ASSERT_NE(LinkLabel, nullptr);
    EXPECT_EQ(LinkLabel->text(), QStringLiteral("Author:") + QString::fromUtf8(kAuthorName) + "  E-mail:" +
                                     QString::fromUtf8(ContactMailAddress) + "   ");
    EXPECT_EQ(LinkLabel->pos(), QPoint(100, 230));
    // The whole address shows inside the splash window; only the trailing blanks may run past its edge.
    const int shown = LinkLabel->fontMetrics().horizontalAdvance(LinkLabel->text().trimmed());
    EXPECT_LE(shown, LinkLabel->width());
    EXPECT_LE(LinkLabel->x() + shown, FormFlash->Panel1->width())
        << shown << " pixels in " << QFontInfo(LinkLabel->font()).family().toStdString();
    const auto colour = [] { return LinkLabel->palette().color(QPalette::WindowText); };
    EXPECT_EQ(colour(), QColor(Qt::black));

    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(LinkLabel, &enter);
    EXPECT_EQ(colour(), QColor(Qt::blue));
    EXPECT_TRUE(LinkLabel->font().underline());
    EXPECT_EQ(LinkLabel->cursor().shape(), Qt::PointingHandCursor);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(LinkLabel, &leave);
    EXPECT_EQ(colour(), QColor(Qt::black));
    EXPECT_FALSE(LinkLabel->font().underline());
    EXPECT_EQ(LinkLabel->cursor().shape(), Qt::ArrowCursor);

    FormFlash->show();
    QTest::mouseClick(LinkLabel, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_EQ(shell.Requests().size(), 1u);
    EXPECT_EQ(shell.Requests()[0].file, QStringLiteral("mailto:") + QString::fromUtf8(ContactMailAddress));
    EXPECT_EQ(shell.Requests()[0].verb, "");
    EXPECT_EQ(shell.Requests()[0].showCommand, SW_SHOWNORMAL);
    EXPECT_TRUE(FormFlash->isVisible());  // the link leaves the window open
}

TEST_F(SmallWindows, SystemHelpShowsTheVersionMemoAndCloseHidesIt) {
    FormBrowse->N3->trigger();
    ASSERT_TRUE(Form1->isVisible());
    const QStringList lines = Form1->Memo1->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 16);
    EXPECT_EQ(lines[0], "软件名称:璐摩拉");
    EXPECT_EQ(lines[2], "版本信息:Lumora--1--001--20030711");
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], "软件目前存在的一些问题");
    EXPECT_EQ(lines[14], "G.缺少帮助信息");
    EXPECT_EQ(lines[15], "");
    QTest::mouseClick(Form1->Button1, Qt::LeftButton);
    EXPECT_FALSE(Form1->isVisible());
    EXPECT_FALSE(Application().Terminated());
}

TEST_F(SmallWindows, HomePageOpensThroughTheShellAndNothingIsReported) {
    shell.result = 2;  // no browser: the result is not looked at
    FormBrowse->N12->trigger();
    ASSERT_EQ(shell.Requests().size(), 1u);
    EXPECT_EQ(shell.Requests()[0].file, QString::fromUtf8(HomePageAddress));
    EXPECT_EQ(shell.Requests()[0].parameters, "");
    EXPECT_EQ(shell.Requests()[0].directory, "");
}
