#pragma once
// Shared by the highlighter tests: a progress bar that records, and one-call conversions of byte strings.
#include "MarkupDecode.h"
#include "RecordingProgress.h"
#include "UnitPas2Html.h"
#include "UnitPas2Xml.h"

#include <QByteArray>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <string_view>

using TRecordingProgress = RecordingProgress;

inline void PrintTo(TDocumentForm form, std::ostream* os) { *os << (form == TDocumentForm::Xml ? "XML" : "HTML"); }

inline std::unique_ptr<TParser> MakeConverter(TDocumentForm form) {
    if (form == TDocumentForm::Xml) return std::make_unique<TPas2Xml>();
    return std::make_unique<TPas2Html>();
}

inline QByteArray Bytes(std::string_view s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }

inline void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

inline QByteArray ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

// Converts source (saved under name in a fresh folder) and returns the whole document.
inline QByteArray ConvertBytes(TDocumentForm form, const QByteArray& source, const QString& name = "source.pas") {
    QTemporaryDir dir;
    WriteFile(dir.filePath(name), source);
    TRecordingProgress progress;
    auto converter = MakeConverter(form);
    converter->SetInputFile(dir.filePath(name));
    converter->SetOutputFile(dir.filePath("out"));
    converter->ConvertFile(progress);
    return ReadFile(dir.filePath("out"));
}

// The body of source's document; an empty "?" marker when the header or footer is wrong.
inline QByteArray ConvertBody(TDocumentForm form, std::string_view source) {
    const QByteArray document = ConvertBytes(form, Bytes(source));
    const auto body = ExtractBody(form, std::string_view(document.constData(), document.size()));
    return body ? Bytes(*body) : QByteArray("?no header or footer?");
}
