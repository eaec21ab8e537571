/*
 * Fixture that builds the browse window and then the view window, publishes both through
 * FormBrowse and FormView, and gives each test a temporary picture folder with Bmp and Jpeg
 * writers. TearDown destroys the view before the browse window and empties the shared album list,
 * so its names do not carry into the next test.
 */
#pragma once
// Test helper: the browse and view windows made as Lumora makes them, over a fresh picture folder.
#include "Dialogs.h"
#include "Graphics.h"
#include "Jpeg.h"
#include "UnitFormBrowse.h"
#include "UnitFormView.h"
#include "UnitStructureStorageFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

class BrowseAndViewWindows : public ::testing::Test {
public:
    void SetUp() override {
        browse = std::make_unique<TFormBrowse>();
        FormBrowse = browse.get();
        view = std::make_unique<TFormView>();
        FormView = view.get();
        root = dir.path();
    }
    void TearDown() override {
        view.reset();
        browse.reset();
        SSPImageFileList().Clear();
    }

    QString Path(const QString& name) const { return root + "/" + name; }
    void Bmp(const QString& name, int w, int h) { platform::TBitmap(w, h).SaveToFile(Path(name)); }
    void Jpeg(const QString& name, int w, int h) {
        platform::TJPEGImage jpeg;
        jpeg.Assign(platform::TBitmap(w, h));
        jpeg.SaveToFile(Path(name));
    }

    platform::ScriptedMessages messages;
    QTemporaryDir dir;
    QString root;
    std::unique_ptr<TFormBrowse> browse;
    std::unique_ptr<TFormView> view;
};
