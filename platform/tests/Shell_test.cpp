/*
 * Tests how a command line is split into words: runs of blanks separate them, and quotes group
 * text without being kept. Also checks that ShellExecute, with a scripted shell, records the call
 * and returns the result set beforehand.
 */
#include "QtPrinters.h"
#include "Shell.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(SplitCommandLine, BlanksSeparateAndQuotesGroup) {
    const struct { const char* line; QStringList args; } cases[] = {
        {"", {}},
        {"a b", {"a", "b"}},
        {"  a   b  ", {"a", "b"}},
        {"\"/tmp/a b.jpg\"", {"/tmp/a b.jpg"}},
        {"/tmp/a?b.jpg x", {"/tmp/a?b.jpg", "x"}},
        {"\"\"", {""}},
        {"a\"b c\"d", {"ab cd"}},
    };
    // An empty pair of quotes still gives one empty word, and quoted parts join the letters beside
    // them into a single word.
    for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(QString::fromUtf8(c.line)), c.args) << c.line;
}

TEST(ShellExecute, ScriptedShellRecordsTheCallAndAnswers) {
    ScriptedShell shell;
    shell.result = 2;
    EXPECT_EQ(ShellExecute(nullptr, "open", "/x/tintwork.exe", "/tmp/a?b.jpg", "/x", SW_SHOWNORMAL), 2);
    ASSERT_EQ(shell.Requests().size(), 1u);
    EXPECT_EQ(shell.Requests()[0].verb, "open");
    EXPECT_EQ(shell.Requests()[0].parameters, "/tmp/a?b.jpg");
}
