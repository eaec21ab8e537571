#pragma once
// Reads a highlighted document back into the source it was made from: the markup dropped, entities,
// blank texts and line-break texts decoded. Shared by the tests and the fuzz target.
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

enum class TDocumentForm { Xml, Html };

// The body between the header and the footer, or nothing when either is missing.
inline std::optional<std::string_view> ExtractBody(TDocumentForm form, std::string_view document) {
    const std::string_view headerEnd = form == TDocumentForm::Xml ? "<Program>\r\n" : "<font color=#0000FF>";
    const std::string_view footerStart = form == TDocumentForm::Xml ? "</Program>" : "</font>\r\n\r\n<HR>";
    const size_t begin = document.find(headerEnd);
    const size_t end = document.rfind(footerStart);
    if (begin == std::string_view::npos || end == std::string_view::npos || end < begin + headerEnd.size())
        return std::nullopt;
    return document.substr(begin + headerEnd.size(), end - begin - headerEnd.size());
}

// The source of a body whose line ends were all CR LF; nothing when the body holds an unknown entity or
// an unclosed tag.
inline std::optional<std::string> DecodeBody(TDocumentForm form, std::string_view body) {
    const bool xml = form == TDocumentForm::Xml;
    const std::string_view lineBreak = xml ? "&#160;<br/>\r\n" : "<br>";
    std::string source;
    size_t i = 0;
    while (i < body.size()) {
        if (body.substr(i).starts_with(lineBreak)) {
            // In a "{" comment the LF stays after the line-break text.
            i += lineBreak.size();
            if (i < body.size() && body[i] == '\n') ++i;
            source += "\r\n";
            continue;
        }
        if (body[i] == '<') {
            const size_t close = body.find('>', i);
            if (close == std::string_view::npos) return std::nullopt;
            i = close + 1;
            continue;
        }
        if (body[i] == '&') {
            const size_t semicolon = body.find(';', i);
            if (semicolon == std::string_view::npos) return std::nullopt;
            const std::string_view entity = body.substr(i, semicolon + 1 - i);
            i = semicolon + 1;
            if (entity == "&lt;") source += '<';
            else if (entity == "&gt;") source += '>';
            else if (entity == "&amp;") source += '&';
            else if (!xml && entity == "&nbsp;") source += ' ';
            else if (int picture = -1; xml && entity.size() == 8 && entity.starts_with("&#x24") &&
                                        std::from_chars(entity.data() + 5, entity.data() + 7, picture, 16).ptr ==
                                            entity.data() + 7 &&
                                        ((picture >= 0 && picture < 0x20) || picture == 0x21)) {
                // A control byte, written as the character that pictures it.
                source += static_cast<char>(picture == 0x21 ? 0x7f : picture);
            }
            else if (xml && entity == "&#160;" && body.substr(i).starts_with("&#160;")) {
                i += 6;  // the blank text: two references for one blank
                source += ' ';
            } else return std::nullopt;
            continue;
        }
        source += body[i++];
    }
    return source;
}
