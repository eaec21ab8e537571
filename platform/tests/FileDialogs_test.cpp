#include "FileDialogs.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(SaveDialog, ChosenNameReplacesFileNameAndCancelKeepsIt) {
    ScriptedFileDialogs dialogs;
    TSaveDialog dialog;
    dialog.Filter = QStringLiteral("图标文件(*.ico)|*.ico");
    dialog.FileName = QStringLiteral("/old.ico");
    dialogs.Answer(QStringLiteral("/tmp/new"));
    EXPECT_TRUE(dialog.Execute());
    EXPECT_EQ(dialog.FileName.toStdString(), "/tmp/new");
    EXPECT_FALSE(dialog.Execute());  // nothing queued: cancelled
    EXPECT_EQ(dialog.FileName.toStdString(), "/tmp/new");
    ASSERT_EQ(dialogs.Shown().size(), 2u);
    EXPECT_TRUE(dialogs.Shown()[0].save);
    EXPECT_EQ(dialogs.Shown()[0].fileName.toStdString(), "/old.ico");
    EXPECT_EQ(dialogs.Shown()[1].fileName.toStdString(), "/tmp/new");
}

TEST(SaveDialog, ClassLibraryFiltersBecomeDialogFilters) {
    EXPECT_EQ(ToDialogFilter(QStringLiteral("图标文件(*.ico)|*.ico")).toStdString(), "图标文件(*.ico) (*.ico)");
    EXPECT_EQ(ToDialogFilter(QStringLiteral("Pictures|*.bmp;*.jpg|All|*")).toStdString(),
              "Pictures (*.bmp *.jpg);;All (*)");
    EXPECT_EQ(ToDialogFilter(QString()).toStdString(), "");
}
