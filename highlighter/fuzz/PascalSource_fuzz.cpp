// libFuzzer target for the Pascal scanner: any bytes convert in both forms without a memory fault, the XML
// document is well-formed, and where every line end is CR LF the document decodes back to exactly the source.
#include "MarkupDecode.h"
#include "Progress.h"
#include "UnitPas2Html.h"
#include "UnitPas2Xml.h"
#include "XmlRead.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

bool OnlyCrLfLineEnds(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n')) return false;
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r')) return false;
    }
    return true;
}

QTemporaryDir& WorkDir() {
    // Memory-backed where there is one, so that the file round trip stays cheap.
    static QTemporaryDir dir(QDir("/dev/shm").exists() ? "/dev/shm/pascal_fuzz-XXXXXX" : QDir::tempPath() + "/pascal_fuzz-XXXXXX");
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view source(reinterpret_cast<const char*>(data), size);
    const QString input = WorkDir().filePath("in.pas");
    const QString output = WorkDir().filePath("out");
    {
        QFile f(input);
        if (!f.open(QIODevice::WriteOnly) || f.write(source.data(), static_cast<qint64>(size)) != static_cast<qint64>(size))
            std::abort();
    }
    platform::TNullProgress progress;
    for (const TDocumentForm form : {TDocumentForm::Xml, TDocumentForm::Html}) {
        std::unique_ptr<TParser> converter;
        if (form == TDocumentForm::Xml) converter = std::make_unique<TPas2Xml>();
        else converter = std::make_unique<TPas2Html>();
        converter->SetInputFile(input);
        converter->SetOutputFile(output);
        converter->ConvertFile(progress);

        QFile f(output);
        if (!f.open(QIODevice::ReadOnly)) std::abort();
        const QByteArray document = f.readAll();
        const auto body = ExtractBody(form, std::string_view(document.constData(), static_cast<size_t>(document.size())));
        if (!body) std::abort();
        if (form == TDocumentForm::Xml) {
            const TParsedXml parsed = ParseAsDeclared(document);
            if (!parsed.error.isEmpty()) {
                std::fprintf(stderr, "XML not well-formed: %s\n", qPrintable(parsed.error));
                std::abort();
            }
        }
        if (OnlyCrLfLineEnds(source)) {
            const auto decoded = DecodeBody(form, *body);
            if (!decoded || *decoded != source) {
                std::fprintf(stderr, "round trip failed (%s)\n", form == TDocumentForm::Xml ? "XML" : "HTML");
                std::abort();
            }
        }
    }
    return 0;
}
