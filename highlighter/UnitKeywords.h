#pragma once
// The reserved words and directives that the source highlighter marks, one shared list.
#include <array>
#include <string_view>

using TKeywordList = std::array<std::string_view, 93>;

// Alphabetical, lower case; fixed for the life of the program.
inline constexpr TKeywordList KeywordList = {
    "absolute", "abstract", "and", "array", "as", "asm", "assembler", "at", "automated", "begin",
    "case", "cdecl", "class", "const", "constructor", "contains", "default", "destructor", "dispid",
    "dispinterface", "div", "do", "downto", "dynamic", "else", "end", "except", "exports", "external",
    "file", "finalization", "finally", "for", "forward", "function", "goto", "if", "implementation", "in",
    "index", "inherited", "initialization", "inline", "interface", "is", "label", "library", "message",
    "mod", "nil", "nodefault", "not", "object", "of", "on", "or", "override", "packed", "pascal",
    "private", "procedure", "program", "property", "protected", "public", "published", "raise", "read",
    "record", "register", "repeat", "requires", "resident", "set", "shl", "shr", "stdcall", "stored",
    "string", "then", "threadvar", "to", "try", "type", "unit", "until", "uses", "var", "virtual",
    "while", "with", "write", "xor",
};

// a and b are equal when ASCII letters are folded to one case; other bytes compare as they are, so the
// result never depends on the locale.
constexpr bool SameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}
