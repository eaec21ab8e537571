#pragma once
// Reading an XML document back with Qt's XML parser, for the tests of the highlighter's documents.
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
