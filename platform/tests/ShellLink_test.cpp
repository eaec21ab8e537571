// Shell links as desktop entries: Exec quoting, string escaping, program and document targets, refusals.
#include "QtPrinters.h"
#include "ShellLink.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

using namespace platform;

TEST(DesktopEntry, ExecArgumentsAreQuotedByTheDesktopEntryRules) {
    // A plain path stays bare. A blank, a quote or any of ;&|<>~*?#() puts the whole word in
    // double quotes, and inside them a quote, $, ` and a backslash each get a backslash. A % is
    // doubled without quoting, and an empty argument becomes a pair of quotes.
    const struct { const char* in; const char* out; } cases[] = {
        {"/opt/Lumora/Lumora.exe", "/opt/Lumora/Lumora.exe"},
        {"/opt/My Apps/Lumora.exe", "\"/opt/My Apps/Lumora.exe\""},
        {"/opt/a\"b", "\"/opt/a\\\"b\""},
        {"/opt/$HOME`x`", "\"/opt/\\$HOME\\`x\\`\""},
        {"/opt/back\\slash", "\"/opt/back\\\\slash\""},
        {"/opt/100%", "/opt/100%%"},
        {"/opt/it's;&|<>~*?#()", "\"/opt/it's;&|<>~*?#()\""},
        {"/opt/璐摩拉/程序", "/opt/璐摩拉/程序"},
        {"", "\"\""},
    };
    for (const auto& c : cases) EXPECT_EQ(QuoteExecArgument(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST(DesktopEntry, StringValuesEscapeBackslashesAndALeadingBlankAndRefuseControls) {
    bool ok = false;
    // Each backslash is doubled, so the input's two become four, while the quotes pass unchanged.
    EXPECT_EQ(EscapeEntryValue("\"/a\\\\b\"", &ok), "\"/a\\\\\\\\b\"");
    EXPECT_TRUE(ok);
    // A leading space is written as \s.
    EXPECT_EQ(EscapeEntryValue(" lead", &ok), "\\slead");
    // A newline, carriage return, tab or other control character gives an empty result with ok
    // false.
    for (const char* bad : {"a\nb", "a\rb", "tab\t", "nul\x01"}) {
        EXPECT_EQ(EscapeEntryValue(bad, &ok), "");
        EXPECT_FALSE(ok) << bad;
    }
}

TEST(DesktopEntry, ProgramLinkIsAnApplicationEntryDocumentLinkAUrlEntry) {
    QTemporaryDir dir;
    const QString folder = dir.path() + "/My Apps/Lumora/";
    QDir().mkpath(folder);
    QFile program(folder + "Lumora.exe");
    program.open(QIODevice::WriteOnly);
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    program.close();
    QFile readme(folder + "readme.txt");
    readme.open(QIODevice::WriteOnly);
    readme.close();

    TShellLink link;
    link.SetPath(folder + "Lumora.exe");
    link.SetArguments("");
    link.SetWorkingDirectory(folder);
    // Saving under a .lnk name writes a .desktop file beside it instead, named after the link's
    // base name, and nothing under the .lnk name.
    ASSERT_TRUE(link.Save(dir.path() + "/璐摩拉.lnk"));
    EXPECT_FALSE(QFile::exists(dir.path() + "/璐摩拉.lnk"));
    QFile saved(dir.path() + "/璐摩拉.desktop");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // An executable target gives an Application entry. Its Exec is quoted because the folder name
    // holds a blank, and Path holds the working directory.
    EXPECT_EQ(QString::fromUtf8(saved.readAll()),
              "[Desktop Entry]\nType=Application\nName=璐摩拉\nExec=\"" + folder + "Lumora.exe\"\nPath=" + folder + "\n");

    link.SetPath(folder + "readme.txt");
    // A target that is not executable gives a Link entry whose URL percent-encodes the path but
    // keeps its slashes, so the blank in "My Apps" becomes %20.
    EXPECT_EQ(link.EntryText("说明"), "[Desktop Entry]\nType=Link\nName=说明\nURL=file://" +
                                          QString::fromLatin1(QUrl::toPercentEncoding(dir.path() + "/My Apps/Lumora/readme.txt", "/")) + "\n");
    // Arguments become separate quoted words.
    link.SetPath(folder + "Lumora.exe");
    link.SetArguments("\"a b\" c");
    EXPECT_TRUE(link.EntryText("x").contains("Exec=\"" + folder + "Lumora.exe\" \"a b\" c\n"));
}

TEST(DesktopEntry, ControlCharactersInAnyFieldRefuseTheLink) {
    QTemporaryDir dir;
    TShellLink link;
    // A newline in the target would start a line of its own in the entry, so Save refuses it. The
    // working directory and the link's own file name are refused the same way.
    link.SetPath(dir.path() + "/a\nExec=evil");
    EXPECT_FALSE(link.Save(dir.path() + "/x.lnk"));
    link.SetPath(dir.path() + "/ok");
    link.SetWorkingDirectory("/tmp\r");
    EXPECT_FALSE(link.Save(dir.path() + "/x.lnk"));
    link.SetWorkingDirectory("/tmp");
    EXPECT_FALSE(link.Save(dir.path() + "/bad\x01name.lnk"));
    // None of the refused saves left a file behind.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    // Only the .lnk extension, in any case, is swapped for .desktop; other names come back as
    // given.
    EXPECT_EQ(ShellLinkFile("/a/Lumora.LNK"), "/a/Lumora.desktop");
    EXPECT_EQ(ShellLinkFile("/a/Lumora.txt"), "/a/Lumora.txt");
}
