// The documents of a large generated source keep the exact bytes that earlier versions of the converters
// wrote for it; the digests below were taken from those versions.
#include "ConvertHelpers.h"
#include "GeneratedSource.h"

#include <QCryptographicHash>

namespace {

std::string Sha256(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

// The XML document with each control picture turned back into the control byte that it shows.
QByteArray WithControlBytes(const QByteArray& document) {
    QByteArray bytes;
    bytes.reserve(document.size());
    for (qsizetype i = 0; i < document.size(); ++i) {
        const QByteArrayView rest = QByteArrayView(document).sliced(i);
        if (rest.size() >= 8 && rest.startsWith("&#x24") && rest[7] == ';') {
            bool ok = false;
            const int picture = rest.sliced(5, 2).toByteArray().toInt(&ok, 16);
            EXPECT_TRUE(ok && (picture < 0x20 || picture == 0x21)) << rest.first(8).toByteArray().constData();
            bytes += static_cast<char>(picture == 0x21 ? 0x7f : picture);
            i += 7;
        } else {
            bytes += document[i];
        }
    }
    return bytes;
}

}  // namespace

TEST(Digests, DocumentsOfAGeneratedSourceKeepTheirBytes) {
    const QByteArray source = GenerateVariedSource(12345, 300 * 1024);
    ASSERT_EQ(Sha256(source),
              "d7f0bd322b9263b38add9438b006f9bbb2399468bb2227657414dab9430a01b6");  // the generator itself
    EXPECT_EQ(Sha256(WithControlBytes(ConvertBytes(TDocumentForm::Xml, source))),
              "e3e41066820df234bc4dbd57c40e30374cef340358584af945c3fcdbdac3c087");
    EXPECT_EQ(Sha256(ConvertBytes(TDocumentForm::Html, source, "Generated.pas")),
              "2bdb69e5e23eabfc72ff5ea6713a936baadc6940f46a7b9cb894aa547233fc62");
}
