#pragma once
// The class library's HTML template page producer: copies a template and replaces each tag written as
// <#TagName Name=Value Name="Value with blanks"> by the text a callback gives for it.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

// The kind of a tag, found from its name without regard to letter case; any other name is tgCustom.
enum class TTag { tgCustom, tgLink, tgImage, tgTable, tgImageMap, tgObject, tgEmbed };

TTag TagKind(const QString& tagName);

// tagParams holds the tag's parameters as "Name=Value" lines, quotes removed. replaceText is empty on entry
// and takes the tag's place in the page.
using THTMLTagEvent =
    std::function<void(TTag tag, const QString& tagString, const QStringList& tagParams, QString& replaceText)>;

class TPageProducer {
public:
    // The template file; when empty, HTMLDoc is the template.
    QString HTMLFile;
    QByteArray HTMLDoc;
    // Without a handler every tag is replaced by nothing.
    THTMLTagEvent OnHTMLTag;

    // The page: the template's bytes unchanged except for its tags, each replaced by the handler's text in
    // UTF-8. Raises EFOpenError when HTMLFile cannot be read, and whatever the handler raises.
    QByteArray Content() const;
    QByteArray ContentFromBytes(const QByteArray& templateBytes) const;
};

// The value of the parameter name in "Name=Value" lines, names compared without regard to letter case, as
// the class library's string list gives it; empty when there is none.
QString TagParamValue(const QStringList& tagParams, const QString& name);

}  // namespace platform
