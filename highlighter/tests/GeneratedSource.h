#pragma once
// A deterministic source of every kind of token the scanner knows, mixed with stray bytes of every value:
// the same seed gives the same bytes on any platform (the generator draws with plain modulo, never with a
// library distribution whose algorithm may differ).
#include "UnitKeywords.h"

#include <QByteArray>
#include <cstdint>
#include <random>

inline QByteArray GenerateVariedSource(uint32_t seed, qsizetype bytes) {
    std::mt19937 rng(seed);
    const auto pick = [&](uint32_t n) { return static_cast<int>(rng() % n); };
    const auto byteOf = [&](int lo, int hi) { return static_cast<char>(lo + pick(static_cast<uint32_t>(hi - lo + 1))); };
    // Text that strings and comments carry: words, markup characters, code page 936 and UTF-8 pairs, any byte.
    const auto filler = [&](QByteArray& s, int count) {
        static const char* const parts[] = {"a", "Zx", " ", "  ", "<", ">", "&", "\"", "\t", "\xD6\xD0", "\xE4\xB8\xAD",
                                            "\r\n", "\n", "\r", "*", "(", ")", "/", "}", "{", "'", "#", "$", "\x7f"};
        for (int i = 0; i < count; ++i) {
            if (pick(6) == 0) s += byteOf(0, 255);
            else s += parts[pick(std::size(parts))];
        }
    };
    const auto word = [&](QByteArray& s) {
        if (pick(3) == 0) {
            QByteArray k(KeywordList[static_cast<size_t>(pick(KeywordList.size()))].data());
            for (char& c : k)
                if (pick(3) == 0) c = static_cast<char>(c - 32);
            s += k;
            return;
        }
        s += pick(2) ? byteOf('a', 'z') : byteOf('A', 'Z');
        static const char tail[] = "abcXYZ_0129qQ";
        for (int n = pick(12); n > 0; --n) s += tail[pick(sizeof tail - 1)];
    };
    static const char* const symbols[] = {"(", ")", "*", "+", ",", "-", ".", ":", ";", "=", "@", "[", "]", "^",
                                          "_", "<", ">", "/", ":=", "<>", "<=", ">="};
    QByteArray s;
    s.reserve(bytes + 256);
    while (s.size() < bytes) {
        switch (pick(20)) {
        case 0: case 1: case 2: case 3: word(s); break;
        case 4: s += pick(2) ? "end" : "End"; s += pick(2) ? ";\r\n\r\n" : " "; s += pick(3) ? "procedure" : "function"; break;
        case 5: s += QByteArray::number(pick(100000)); break;
        case 6: s += '$'; for (int n = 1 + pick(6); n > 0; --n) s += "0123456789ABCDEFabcdefg"[pick(23)]; break;
        case 7: for (int n = 1 + pick(3); n > 0; --n) s += '#' + QByteArray::number(pick(300)); break;
        case 8: s += '\''; filler(s, pick(12)); if (pick(8)) s += '\''; break;
        case 9: s += '{'; filler(s, pick(20)); if (pick(8)) s += '}'; break;
        case 10: s += "(*"; filler(s, pick(20)); if (pick(8)) s += "*)"; break;
        case 11: s += "//"; filler(s, pick(10)); s += pick(3) ? "\r\n" : pick(2) ? "\n" : "\r"; break;
        case 12: case 13: s += symbols[pick(std::size(symbols))]; break;
        case 14: case 15: s += pick(4) ? " " : "    "; break;
        case 16: s += pick(4) ? "\r\n" : pick(2) ? "\n" : "\r"; break;
        case 17: s += byteOf(0, 255); break;
        case 18: for (int n = 1 + pick(8); n > 0; --n) s += byteOf(0x80, 0xFF); break;
        default: s += pick(2) ? "\t" : "\xD6\xD0\xCE\xC4"; break;
        }
    }
    return s;
}
