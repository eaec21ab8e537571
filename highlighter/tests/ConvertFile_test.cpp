// The conversion as its caller sees it: the progress bar, the output file, and the errors.
#include "ConvertHelpers.h"

#include "Exceptions.h"
#include "FileSizeLimit.h"

#include <QDir>
#include <sys/stat.h>

using platform::EFCreateError;
using platform::EFOpenError;
using platform::EReadError;
using platform::EWriteError;

namespace {

// Each test runs once per document form through the instantiation at the end of the file. SetUp
// gives every test a fresh converter, and the fixture owns a fresh temporary folder, so no file
// from one test reaches another.
class ConvertFile : public ::testing::TestWithParam<TDocumentForm> {
protected:
    void SetUp() override { converter = MakeConverter(GetParam()); }

    // Lists every file in the test folder, including hidden and system ones, so a temporary file
    // left behind by a failed or replaced write shows up in the comparisons.
    QStringList Files() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System); }

    // Runs the conversion and returns the text of the error it raised.
    template <class Error>
    QString ConvertExpecting() {
        try {
            converter->ConvertFile(progress);
        } catch (const Error& e) {
            return e.Message();
        }
        // Reached only when ConvertFile returned normally. An error of another type propagates out
        // and fails the test, and the empty string returned here also fails any message
        // comparison.
        ADD_FAILURE() << "no error raised";
        return {};
    }

    QTemporaryDir dir;
    std::unique_ptr<TParser> converter;
    TRecordingProgress progress;
};

}  // namespace

TEST_P(ConvertFile, ShowsMaximumThenPositionAfterEachTokenThenHides) {
    WriteFile(dir.filePath("a.pas"), "ab cd\r\n");
    converter->SetInputFile(dir.filePath("a.pas"));
    converter->SetOutputFile(dir.filePath("out"));
    converter->ConvertFile(progress);
    // Maximum 7 is the byte length of "ab cd\r\n". The bar is shown before the maximum is set and
    // hidden after the last position.
    EXPECT_EQ(progress.Log, (QStringList{"visible 1", "max 7", "position 3", "position 6", "visible 0"}));
}

TEST_P(ConvertFile, EmptySourceHasMaximumZero) {
    WriteFile(dir.filePath("a.pas"), "");
    converter->SetInputFile(dir.filePath("a.pas"));
    converter->SetOutputFile(dir.filePath("out"));
    converter->ConvertFile(progress);
    EXPECT_EQ(progress.Log, (QStringList{"visible 1", "max 0", "visible 0"}));
}

// The older output is far longer than the new document, and Files() must afterwards show no
// leftover file beside the output.
TEST_P(ConvertFile, ReplacesAnOlderOutputAndLeavesNothingElse) {
    WriteFile(dir.filePath("a.pas"), "x");
    WriteFile(dir.filePath("out"), QByteArray(10000, 'o'));
    converter->SetInputFile(dir.filePath("a.pas"));
    converter->SetOutputFile(dir.filePath("out"));
    converter->ConvertFile(progress);
    EXPECT_TRUE(ReadFile(dir.filePath("out")).contains("x</"));
    EXPECT_EQ(Files(), (QStringList{"a.pas", "out"}));
}

TEST_P(ConvertFile, MissingOrUnreadableSourceCannotBeOpened) {
    // A FIFO named like a source has no writer: it must be refused at once, never waited on.
    QTemporaryDir elsewhere;
    const QString fifo = elsewhere.filePath("pipe.pas");
    // The FIFO lives in a second folder, so the Files() check on dir sees only what the converter
    // created.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString& source : {dir.filePath("missing.pas"), dir.path(), fifo}) {
        converter->SetInputFile(source);
        converter->SetOutputFile(dir.filePath("out"));
        EXPECT_EQ(ConvertExpecting<EFOpenError>(), "Cannot open file " + source);
        // The refusal comes before the bar is shown and before any output file exists.
        EXPECT_TRUE(progress.Log.isEmpty());
        EXPECT_TRUE(Files().isEmpty());
    }
}

TEST_P(ConvertFile, OutputThatCannotBeCreated) {
    WriteFile(dir.filePath("a.pas"), "x");
    converter->SetInputFile(dir.filePath("a.pas"));
    // Neither output can be created: the first has no parent folder, and the second's parent is a
    // regular file.
    for (const QString& output : {dir.filePath("no/such/folder/out"), dir.filePath("a.pas/out")}) {
        progress.Log.clear();
        converter->SetOutputFile(output);
        EXPECT_EQ(ConvertExpecting<EFCreateError>(), "Cannot create file " + output);
        // The one-byte source was already read when creation failed: the log ends at position 1
        // and has no "visible 0" entry.
        EXPECT_EQ(progress.Log.last(), "position 1");  // the bar stays visible
        EXPECT_EQ(Files(), QStringList{"a.pas"});
    }
}

TEST_P(ConvertFile, FailedWriteKeepsTheOlderOutput) {
    WriteFile(dir.filePath("a.pas"), QByteArray(5000, 'x'));
    WriteFile(dir.filePath("out"), "older");
    converter->SetInputFile(dir.filePath("a.pas"));
    converter->SetOutputFile(dir.filePath("out"));

    QString message;
    {
        // Files of this process may not grow past 1000 bytes for the moment.
        const platform_test::FileSizeLimit small(1000);
        message = ConvertExpecting<EWriteError>();
    }

    EXPECT_EQ(message, "Stream write error");
    EXPECT_EQ(ReadFile(dir.filePath("out")), "older");
    EXPECT_EQ(Files(), (QStringList{"a.pas", "out"}));
}

TEST_P(ConvertFile, FailedReadIsAnErrorNotTheEnd) {
    // Reading this process's memory at address 0 fails.
    WriteFile(dir.filePath("out"), "older");
    // The file opens, but reading it from offset 0 fails. That failure must surface as an error
    // rather than be taken as the end of the source. The source lies outside dir, so Files() lists
    // only out.
    converter->SetInputFile("/proc/self/mem");
    converter->SetOutputFile(dir.filePath("out"));
    EXPECT_EQ(ConvertExpecting<EReadError>(), "Stream read error");
    EXPECT_EQ(ReadFile(dir.filePath("out")), "older");
    EXPECT_EQ(Files(), QStringList{"out"});
}

// The name generator appends Xml or Html to each test name.
INSTANTIATE_TEST_SUITE_P(BothForms, ConvertFile, ::testing::Values(TDocumentForm::Xml, TDocumentForm::Html),
                         [](const auto& info) { return info.param == TDocumentForm::Xml ? "Xml" : "Html"; });
