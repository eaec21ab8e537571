#pragma once
// Reading an XML document back with Qt's XML parser, for the tests and the fuzz target of the highlighter.
#include "CodePage.h"

#include <QByteArray>
#include <QString>
#include <QXmlStreamReader>
#include <utility>

inline const QByteArray kGbDeclaration = "<?xml version=\"1.0\" encoding=\"gb2312\"?>\r\n";
inline const QByteArray kUtf8Declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";

struct TParsedXml {
    QString error;  // empty when the document is well-formed with the root element Program
    QString text;   // the character data of every element, in order
};

inline TParsedXml ParseXml(QXmlStreamReader& reader) {
    TParsedXml parsed;
    bool root = true;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && std::exchange(root, false) && reader.name() != u"Program")
            parsed.error = "the root element is " + reader.name().toString();
        if (reader.isCharacters()) parsed.text += reader.text();
    }
    if (reader.hasError()) parsed.error = reader.errorString();
    return parsed;
}

// Reads the document decoded by the encoding that its declaration names, a byte sequence that encoding
// lacks read as U+FFFD and the decoding going on at the next byte: what is checked is the markup and the
// characters, not whether the source's own bytes are valid in that encoding.
inline TParsedXml ParseAsDeclared(const QByteArray& document) {
    QString text;
    if (document.startsWith(kUtf8Declaration)) text = QString::fromUtf8(document);
    else if (document.startsWith(kGbDeclaration)) text = platform::FromGbk(document);
    else return {"no declaration of a known encoding", {}};
    QXmlStreamReader reader(text);
    return ParseXml(reader);
}
