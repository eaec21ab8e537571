#pragma once
// Test helper: albums made at run time with libgsf's writer.
#include "CompoundFileBuilder.h"

#include <QByteArray>
#include <QString>

// An album with the password record and an empty "SmallImage" and "LargeImage"; tests add pictures with
// Picture() or any other element through the builder's own calls.
class AlbumBuilder : public CompoundFileBuilder {
public:
    explicit AlbumBuilder(const QByteArray& passwordRecord = QByteArrayLiteral("NoPassWord")) {
        Stream({"PassWord", "PassWordValue"}, passwordRecord);
        Storage({"SmallImage"});
        Storage({"LargeImage"});
    }

    // A picture: its thumbnail stream and its full-picture stream under the same name.
    AlbumBuilder& Picture(const QString& name, const QByteArray& small, const QByteArray& large) {
        Stream({"SmallImage", name}, small);
        Stream({"LargeImage", name}, large);
        return *this;
    }
};
