#pragma once
// Test helper: a fixture that writes compound files, and damaged copies of them, into a folder of its own.
#include "CompoundFileBuilder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class CompoundFileTest : public ::testing::Test {
protected:
    explicit CompoundFileTest(QString defaultName) : defaultName_(std::move(defaultName)) {}

    QString Save(const CompoundFileBuilder& builder, const QString& name = QString()) {
        const QString path = dir_.filePath(name.isEmpty() ? defaultName_ : name);
        builder.Save(path);
        return path;
    }
    QString SaveBytes(const QByteArray& bytes, const QString& name) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir dir_;

private:
    QString defaultName_;
};
