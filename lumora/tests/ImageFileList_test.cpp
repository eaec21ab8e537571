/*
 * Tests TImageFileList, which scans a folder into a sorted list of picture paths and a separate
 * list of other entries written as kind#path, and keeps a current index for stepping through the
 * pictures. Next and Prior wrap around and move the index; Assign replaces the paths but keeps the
 * index, and reading the current path or name with the index outside the list raises
 * EStringListError.
 */
#include "Exceptions.h"
#include "FileBytes.h"
#include "ImageFileList.h"
#include "QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A folder holding every kind the scan tells apart.
class ScanFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = dir.path();
        // The names cover each extension kind the scan tells apart in either case, plus extensions
        // it ignores and hidden files.
        for (const char* name : {"a.jpg", "B.JPEG", "c.Bmp", "d.gif", "e.txt", "F.HTM", "g.html", "h.pas", "i.exe",
                                 "j.DLL", "k.ssp", "l.jpg.bak", "noext", ".hidden.jpg", ".hidden.txt"})
            platform::WriteFileBytes(root + "/" + name, {});
        QDir d(root);
        // Folders named like pictures or text files, or ending in a dot, check that folders are
        // told apart by type, not by name.
        for (const char* name : {"sub", "empty", "folder.jpg", "notes.txt", ".hiddendir", "abc."}) d.mkdir(name);
        // FIFOs named like a picture and a text file are not regular files and are expected in
        // neither list.
        ASSERT_EQ(mkfifo(QFile::encodeName(root + "/pipe.jpg").constData(), 0600), 0);
        ASSERT_EQ(mkfifo(QFile::encodeName(root + "/pipe.txt").constData(), 0600), 0);
    }
    QTemporaryDir dir;
    QString root;
};

}  // namespace

TEST_F(ScanFixture, PicturesAndOtherFilesInListingOrder) {
    TImageFileList list;
    QStringList other{"stale"};
    list.SetItemIndex(3);
    // other is preset with "stale" and the index with 3 to show that the scan replaces the list
    // and resets the index to -1.
    list.LoadFolder(root, other);
    // Sorted ignoring case, hidden pictures included, folders and FIFOs named like pictures left out.
    EXPECT_EQ(list.Files(), (QStringList{root + "/.hidden.jpg", root + "/a.jpg", root + "/B.JPEG", root + "/c.Bmp"}));
    EXPECT_EQ(list.ItemIndex(), -1);
    // Kinds here are 0 for folders including "..", 1 txt, 2 htm and html, 3 pas, 4 exe, 5 dll and
    // 6 ssp; the hidden folder, the FIFOs and files with gif, bak or no extension are absent,
    // while the hidden text file stays.
    EXPECT_EQ(other, (QStringList{
                         "0#" + root + "/..",
                         "1#" + root + "/.hidden.txt",
                         "0#" + root + "/abc.",
                         "1#" + root + "/e.txt",
                         "0#" + root + "/empty",
                         "2#" + root + "/F.HTM",
                         "0#" + root + "/folder.jpg",
                         "2#" + root + "/g.html",
                         "3#" + root + "/h.pas",
                         "4#" + root + "/i.exe",
                         "5#" + root + "/j.DLL",
                         "6#" + root + "/k.ssp",
                         "0#" + root + "/notes.txt",
                         "0#" + root + "/sub",
                     }));
}

TEST(ImageFileListScan, RootAndMissingFolders) {
    TImageFileList list;
    QStringList other;
    // At the root no ".." entry is made; /tmp is expected to exist on the machine running the
    // test.
    list.LoadFolder("", other);  // "/" with its trailing separator removed
    EXPECT_FALSE(other.contains("0#/.."));
    EXPECT_TRUE(other.contains("0#/tmp"));
    // A folder that cannot be read leaves both lists empty, so other is cleared rather than
    // keeping the root listing.
    list.LoadFolder("/no/such/folder", other);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_TRUE(other.isEmpty());
}

TEST(ImageFileListPosition, NextAndPriorWrapAround) {
    TImageFileList list;
    list.Assign({"/p/1.jpg", "/p/2.jpg", "/p/3.jpg"});
    EXPECT_EQ(list.Next(), "/p/1.jpg");  // from -1 to the first
    list.SetItemIndex(2);
    // From the last index Next wraps to 0, and Prior from 0 wraps back to 2.
    EXPECT_EQ(list.Next(), "/p/1.jpg");
    EXPECT_EQ(list.ItemIndex(), 0);
    EXPECT_EQ(list.Prior(), "/p/3.jpg");
    EXPECT_EQ(list.ItemIndex(), 2);
    EXPECT_EQ(list.CurrentName(), "3.jpg");

    TImageFileList one;
    one.Add("/p/only.bmp");
    one.SetItemIndex(0);
    // With one picture both directions return it and the index stays 0.
    EXPECT_EQ(one.Next(), "/p/only.bmp");
    EXPECT_EQ(one.Prior(), "/p/only.bmp");
    EXPECT_EQ(one.ItemIndex(), 0);
}

TEST(ImageFileListPosition, AssignKeepsPositionAndBadIndexesRaise) {
    TImageFileList list;
    list.Assign({"/p/1.jpg", "/p/2.jpg", "/p/3.jpg"});
    list.SetItemIndex(2);
    // The shorter list keeps index 2, now out of range, so CurrentPath raises instead of clamping.
    list.Assign({"/p/1.jpg"});
    EXPECT_EQ(list.ItemIndex(), 2);
    EXPECT_THROW(list.CurrentPath(), platform::EStringListError);
    list.SetItemIndex(-1);
    EXPECT_THROW(list.CurrentName(), platform::EStringListError);
    list.Clear();
    // On an empty list Next and Prior raise as well.
    EXPECT_THROW(list.Next(), platform::EStringListError);
    EXPECT_THROW(list.Prior(), platform::EStringListError);
}
