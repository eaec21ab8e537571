/*
 * Drives SelectDirectory through a scripted chooser and scripted message boxes. Each takes its
 * queued answers in order and records what it was asked. The tests check that cancelling leaves
 * the folder string unchanged, that an existing folder is taken without a message, and that a
 * missing one is confirmed before it is made.
 */
#include "Dialogs.h"
#include "QtPrinters.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace platform;

TEST(SelectDirectory, CancelKeepsTheFolderAndAnExistingFolderIsTaken) {
    QTemporaryDir dir;
    ScriptedSelectDirectory chooser;
    ScriptedMessages messages;
    QString folder = "/start/";
    chooser.AnswerCancel();
    // Cancel gives false and leaves "/start/" as it was.
    EXPECT_FALSE(SelectDirectory(folder, sdAllowCreate | sdPerformCreate | sdPrompt));
    EXPECT_EQ(folder, "/start/");
    chooser.Answer(dir.path());
    EXPECT_TRUE(SelectDirectory(folder, sdAllowCreate | sdPerformCreate | sdPrompt));
    EXPECT_EQ(folder, dir.path());
    ASSERT_EQ(chooser.Requests().size(), 2u);
    EXPECT_EQ(chooser.Requests()[0].directory, "/start/");
    EXPECT_EQ(chooser.Requests()[1].options, unsigned(sdAllowCreate | sdPerformCreate | sdPrompt));
    // An existing folder needs no confirmation, so no message was shown.
    EXPECT_TRUE(messages.Shown().empty());
}

TEST(SelectDirectory, ANewFolderIsConfirmedAndMade) {
    QTemporaryDir dir;
    ScriptedSelectDirectory chooser;
    ScriptedMessages messages;
    const QString fresh = dir.path() + "/a/b";
    // "No" returns to the chooser, which is then opened on the name given; the second answer is "Yes".
    chooser.Answer(fresh);
    chooser.Answer(fresh);
    // The first confirmation is refused and the second accepted, which is why the chooser is
    // answered twice and asked twice.
    messages.Answer(mrNo);
    messages.Answer(mrYes);
    QString folder = "/";
    EXPECT_TRUE(SelectDirectory(folder, sdAllowCreate | sdPerformCreate | sdPrompt));
    EXPECT_EQ(folder, fresh);
    EXPECT_TRUE(QDir(fresh).exists());
    ASSERT_EQ(messages.Shown().size(), 2u);
    EXPECT_EQ(messages.Shown()[0].text, "The specified directory does not exist. Create it?");
    EXPECT_EQ(messages.Shown()[0].type, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(messages.Shown()[0].buttons, unsigned(mbYes | mbNo));
    ASSERT_EQ(chooser.Requests().size(), 2u);
    EXPECT_EQ(chooser.Requests()[1].directory, fresh);

    // Without sdPerformCreate the name is handed back and nothing is made.
    chooser.Answer(dir.path() + "/c");
    messages.Answer(mrYes);
    EXPECT_TRUE(SelectDirectory(folder, sdAllowCreate | sdPrompt));
    EXPECT_EQ(folder, dir.path() + "/c");
    // Without sdPerformCreate the folder string names the new path, but the directory was not
    // made.
    EXPECT_FALSE(QDir(folder).exists());
}
