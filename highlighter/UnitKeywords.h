#pragma once
// The reserved words and directives that the source highlighter marks, one shared list.
#include <array>
#include <cstdint>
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

// The words of a keyword list grouped by length and first letter, so that a lookup compares a token with
// the two or three words of its group only, whatever the length of the list.
class TKeywordIndex {
public:
    consteval explicit TKeywordIndex(const TKeywordList& words) : words_(&words) {
        for (size_t i = 0; i < words.size(); ++i) {
            const int group = Group(words[i]);
            if (group < 0 || groups_[group].count == kGroupSize || !IsLowerCaseWord(words[i]))
                throw "keyword outside the index";
            groups_[group].words[groups_[group].count++] = static_cast<uint8_t>(i);
        }
    }

    // token is a word of the list when ASCII letters are folded to one case.
    constexpr bool Contains(std::string_view token) const {
        const int group = Group(token);
        if (group < 0) return false;
        for (uint8_t i = 0; i < groups_[group].count; ++i)
            if (SameAsLowerCase(token, (*words_)[groups_[group].words[i]])) return true;
        return false;
    }

private:
    static constexpr size_t kLongest = 14;  // "initialization"
    static constexpr uint8_t kGroupSize = 4;

    // token equals word, a word of lower-case letters, when ASCII letters are folded: setting bit 5 of a
    // byte gives a lower-case letter only for that letter and its capital.
    static constexpr bool SameAsLowerCase(std::string_view token, std::string_view word) {
        if (token.size() != word.size()) return false;
        for (size_t i = 0; i < word.size(); ++i)
            if ((token[i] | 0x20) != word[i]) return false;
        return true;
    }

    static constexpr bool IsLowerCaseWord(std::string_view word) {
        for (const char c : word)
            if (c < 'a' || c > 'z') return false;
        return true;
    }

    static constexpr int Group(std::string_view word) {
        if (word.empty() || word.size() > kLongest) return -1;
        const char first = static_cast<char>(word[0] | 0x20);
        if (first < 'a' || first > 'z') return -1;
        return static_cast<int>(word.size() - 1) * 26 + (first - 'a');
    }

    struct TGroup {
        uint8_t count = 0;
        std::array<uint8_t, kGroupSize> words{};
    };
    const TKeywordList* words_;
    std::array<TGroup, kLongest * 26> groups_{};
};

inline constexpr TKeywordIndex KeywordIndex(KeywordList);
