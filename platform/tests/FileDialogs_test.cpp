#include "Dialogs.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(SaveDialog, KeepsTheChosenFileAndFilterAndCancelChangesNothing) {
    ScriptedFileDialogs dialogs;
    TSaveDialog dialog;
    dialog.Filter = "A|*.a|B|*.b;*.bb";
    dialog.FileName = "/start/name";
    dialogs.Choose("/chosen/file.b", 2);
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, "/chosen/file.b");
    EXPECT_EQ(dialog.FilterIndex, 2);

    // The next use offers the filter chosen last; a cancel leaves the settings as they were.
    dialogs.Cancel();
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.FileName, "/chosen/file.b");
    EXPECT_EQ(dialog.FilterIndex, 2);
    ASSERT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_EQ(dialogs.Shown()[0].fileName, "/start/name");
    EXPECT_EQ(dialogs.Shown()[0].filterIndex, 1);
    EXPECT_EQ(dialogs.Shown()[0].filter, "A|*.a|B|*.b;*.bb");
    EXPECT_EQ(dialogs.Shown()[1].filterIndex, 2);

    // An unscripted dialog is cancelled rather than left open.
    EXPECT_FALSE(dialog.Execute());
}
