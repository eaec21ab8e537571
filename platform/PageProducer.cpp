/*
 * Fills a template page. ContentFromBytes scans for each "<#", has ParseTag split that tag into a
 * name and its parameters, and asks the OnHTMLTag handler for the text that takes its place,
 * copying the bytes between tags unchanged. Content reads the template from HTMLFile, up to
 * kMaxTemplateBytes, or takes HTMLDoc. TagKind maps a tag's name to its kind, and TagParamValue
 * picks one value out of the parsed parameters.
 */
#include "PageProducer.h"

#include "FileBytes.h"

namespace platform {
namespace {

// Templates are small pages; a larger file is not one.
constexpr qint64 kMaxTemplateBytes = qint64(64) << 20;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

struct ParsedTag {
    QString name;
    QStringList params;
    qsizetype end = -1;  // index just after the closing ">", -1 when the tag is not closed
};

// Parses the tag whose "<#" starts at start.
ParsedTag ParseTag(const QByteArray& text, qsizetype start) {
    ParsedTag tag;
    const qsizetype size = text.size();
    // The name runs from just after "<#" to the first blank or ">", so "<#>" gives an empty name.
    qsizetype i = start + 2;
    const qsizetype nameStart = i;
    while (i < size && !IsBlank(text[i]) && text[i] != '>') ++i;
    tag.name = QString::fromUtf8(text.constData() + nameStart, i - nameStart);
    for (;;) {
        while (i < size && IsBlank(text[i])) ++i;
        // Running off the end leaves end at -1, so the caller treats the tag as unclosed.
        if (i >= size) return tag;
        if (text[i] == '>') {
            tag.end = i + 1;
            return tag;
        }
        // One parameter: up to a blank or ">", with double-quoted parts taken whole and their quotes dropped.
        QByteArray param;
        // Example: Alt="a b"c gives the parameter Alt=a bc, and a ">" inside quotes is kept as
        // text.
        while (i < size && !IsBlank(text[i]) && text[i] != '>') {
            if (text[i] == '"') {
                const qsizetype close = text.indexOf('"', i + 1);
                // An unmatched quote also leaves the tag unclosed, even when a ">" follows later.
                if (close < 0) return tag;
                param.append(text.constData() + i + 1, close - i - 1);
                i = close + 1;
            } else {
                param.append(text[i]);
                ++i;
            }
        }
        tag.params.append(QString::fromUtf8(param));
    }
}

}  // namespace

TTag TagKind(const QString& tagName) {
    static const struct { const char* name; TTag tag; } kinds[] = {
        {"LINK", TTag::tgLink},         {"IMAGE", TTag::tgImage},   {"TABLE", TTag::tgTable},
        {"IMAGEMAP", TTag::tgImageMap}, {"OBJECT", TTag::tgObject}, {"EMBED", TTag::tgEmbed},
    };
    for (const auto& k : kinds)
        if (tagName.compare(QLatin1String(k.name), Qt::CaseInsensitive) == 0) return k.tag;
    return TTag::tgCustom;
}

QByteArray TPageProducer::Content() const {
    if (HTMLFile.isEmpty()) return ContentFromBytes(HTMLDoc);
    return ContentFromBytes(ReadFileBytes(HTMLFile, kMaxTemplateBytes));
}

QByteArray TPageProducer::ContentFromBytes(const QByteArray& text) const {
    QByteArray out;
    out.reserve(text.size());
    qsizetype copied = 0;
    for (;;) {
        const qsizetype start = text.indexOf("<#", copied);
        if (start < 0) break;
        const ParsedTag tag = ParseTag(text, start);
        // A tag that is never closed is plain text.
        if (tag.end < 0) break;
        out.append(text.constData() + copied, start - copied);
        QString replaceText;
        if (OnHTMLTag) OnHTMLTag(TagKind(tag.name), tag.name, tag.params, replaceText);
        out.append(replaceText.toUtf8());
        // Scanning resumes after the tag in the template, so tag-like text in a replacement is
        // never expanded.
        copied = tag.end;
    }
    out.append(text.constData() + copied, text.size() - copied);
    return out;
}

QString TagParamValue(const QStringList& tagParams, const QString& name) {
    for (const QString& line : tagParams) {
        // A line matches only when its "=" comes right after the name, so "Alt" matches "alt=x"
        // but not "Alter=x"; the first match wins.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq == name.size() && line.startsWith(name, Qt::CaseInsensitive)) return line.mid(eq + 1);
    }
    return QString();
}

}  // namespace platform
