/*
 * Fills the int variables that the TBenchArgument entries point at from the positional arguments,
 * in the entries' order. A help flag anywhere is handled first, then the argument count, then each
 * text is parsed. The variables are written only once every text has passed, so each failure path
 * prints a usage text that still shows the defaults and leaves the variables untouched.
 */
#include "BenchArguments.h"

#include <charconv>
#include <cstring>
#include <string>
#include <vector>

namespace platform {

namespace {

void PrintUsage(std::FILE* to, const char* program, std::initializer_list<TBenchArgument> arguments,
                const char* about) {
    std::string line = std::string("usage: ") + program;
    // Brackets nest so that only trailing arguments can be left out: names a and b give "usage:
    // prog [a [b]]", with all closing brackets appended at once below.
    for (const TBenchArgument& a : arguments) line += std::string(" [") + a.name;
    line += std::string(arguments.size(), ']');
    std::fprintf(to, "%s\n", line.c_str());
    for (const TBenchArgument& a : arguments)
        std::fprintf(to, "  %-12s %s (default %d; %d to %d)\n", a.name, a.meaning, *a.value, a.least, a.most);
    if (arguments.size() == 0)
        std::fprintf(to, "It takes no arguments.\n%s", about);
    else
        std::fprintf(to, "Arguments are plain numbers in this order; leave out trailing ones to keep their defaults.\n%s",
                     about);
}

}  // namespace

int ReadBenchArguments(int argc, char** argv, const char* program, std::initializer_list<TBenchArgument> arguments,
                       const char* about, std::FILE* out, std::FILE* error) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            PrintUsage(out, program, arguments, about);
            return 0;
        }
    }
    if (argc - 1 > int(arguments.size())) {
        const std::string limit =
            arguments.size() == 0 ? "none" : "at most " + std::to_string(arguments.size());
        // argv[arguments.size() + 1] is the first surplus argument: with two entries and four
        // arguments it is argv[3].
        std::fprintf(error, "%s: unexpected argument \"%s\" (it takes %s)\n", program, argv[arguments.size() + 1],
                     limit.c_str());
        PrintUsage(error, program, arguments, about);
        return 2;
    }
    // Nothing is stored before every argument is read, so that a usage text shows the defaults.
    std::vector<int> values;
    const TBenchArgument* a = arguments.begin();
    for (int i = 1; i < argc; ++i, ++a) {
        const char* text = argv[i];
        const char* end = text + std::strlen(text);
        int value = 0;
        const auto [stop, fault] = std::from_chars(text, end, value);
        // Rejects empty text, trailing characters such as "12x", values that overflow int and
        // anything outside least..most; from_chars takes a leading minus but no plus sign or
        // spaces.
        if (fault != std::errc() || stop != end || text == end || value < a->least || value > a->most) {
            std::fprintf(error, "%s: %s must be a whole number from %d to %d, not \"%s\"\n", program, a->name, a->least,
                         a->most, text);
            PrintUsage(error, program, arguments, about);
            return 2;
        }
        values.push_back(value);
    }
    a = arguments.begin();
    for (int value : values) *(a++)->value = value;
    return -1;
}

}  // namespace platform
