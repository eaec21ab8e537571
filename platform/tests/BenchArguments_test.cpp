// The benchmarks' positional arguments: numbers in order, usage for help, refusal of anything else.
#include "BenchArguments.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using platform::ReadBenchArguments;

namespace {

// Holds what one call leaves behind: its return code, the two numbers it may set, and all that it
// printed to out and to error.
struct Outcome {
    int code;
    int pictures, rounds;
    std::string out, error;
};

// Reads args as a benchmark with two numbers would, or, with numbers false, as one that takes none.
Outcome Read(std::vector<std::string> args, bool numbers = true) {
    // The defaults 20 and 3 are the values that the tests expect to survive a help request or a
    // refusal.
    Outcome o{0, 20, 3, {}, {}};
    std::vector<char*> argv{const_cast<char*>("bench")};
    // Each argument's own buffer is passed, so args must outlive the call, which it does as a
    // by-value parameter.
    for (std::string& a : args) argv.push_back(a.data());
    char* outText = nullptr;
    char* errorText = nullptr;
    size_t outSize = 0, errorSize = 0;
    // open_memstream gathers what the reader prints, and the buffer and size are final only after
    // fclose, so the text is copied after the streams are closed.
    std::FILE* out = open_memstream(&outText, &outSize);
    std::FILE* error = open_memstream(&errorText, &errorSize);
    // pictures is accepted from 1 to 1000 and rounds from 1 to 100, and the second call declares
    // no numbers at all.
    o.code = numbers ? ReadBenchArguments(int(argv.size()), argv.data(), "bench",
                                          {{"pictures", &o.pictures, 1, 1000, "how many pictures"},
                                           {"rounds", &o.rounds, 1, 100, "how many rounds"}},
                                          "columns: ...\n", out, error)
                     : ReadBenchArguments(int(argv.size()), argv.data(), "bench", {}, "columns: ...\n", out, error);
    std::fclose(out);
    std::fclose(error);
    o.out = outText;
    o.error = errorText;
    std::free(outText);
    std::free(errorText);
    return o;
}

}  // namespace

TEST(BenchArguments, NumbersFillThePositionsInOrderAndMissingOnesKeepTheirDefaults) {
    const struct { std::vector<std::string> args; int pictures, rounds; } cases[] = {
        {{}, 20, 3}, {{"5"}, 5, 3}, {{"1000", "1"}, 1000, 1},
    };
    for (const auto& c : cases) {
        const Outcome o = Read(c.args);
        // -1 means the numbers were read and the benchmark should run, 0 means help was printed,
        // and 2 means a refusal.
        EXPECT_EQ(o.code, -1);
        EXPECT_EQ(o.pictures, c.pictures);
        EXPECT_EQ(o.rounds, c.rounds);
        EXPECT_EQ(o.out + o.error, "");
    }
}

TEST(BenchArguments, HelpPrintsTheUsageAndAnythingElseIsRefusedWithIt) {
    for (const char* help : {"--help", "-h"}) {
        // The 7 given before the help is not taken, so pictures stays 20.
        const Outcome o = Read({"7", help});
        EXPECT_EQ(o.code, 0);
        EXPECT_EQ(o.out.rfind("usage: bench [pictures [rounds]]\n", 0), 0u) << o.out;
        EXPECT_NE(o.out.find("how many rounds (default 3; 1 to 100)"), std::string::npos) << o.out;
        EXPECT_NE(o.out.find("columns: ..."), std::string::npos);
        EXPECT_EQ(o.pictures, 20) << "help ran with an argument taken";
    }
    // Each refusal names the argument it refuses, so that a user sees which one to mend.
    const struct { std::vector<std::string> args; const char* named; } bad[] = {
        {{"pictures=20"}, "\"pictures=20\""}, {{"0"}, "\"0\""}, {{"-3"}, "\"-3\""}, {{"12x"}, "\"12x\""},
        {{""}, "\"\""}, {{"1001"}, "\"1001\""}, {{"99999999999"}, "\"99999999999\""}, {{"5", "abc"}, "\"abc\""},
        {{"1", "2", "3"}, "\"3\""},
    };
    // The refusals cover a value below 1, one above 1000, one too large for int, non-digits, an
    // empty string, a key=value form and a third argument where only two fit.
    for (const auto& c : bad) {
        const Outcome o = Read(c.args);
        EXPECT_EQ(o.code, 2) << c.args[0];
        EXPECT_EQ(o.out, "");
        EXPECT_EQ(o.error.rfind("bench: ", 0), 0u) << o.error;
        // The refused argument must be named in the error output before the usage text begins.
        EXPECT_LT(o.error.find(c.named), o.error.find("usage: bench")) << o.error;
        EXPECT_NE(o.error.find("usage: bench"), std::string::npos) << o.error;
        // A refusal leaves both numbers at their defaults, even when an earlier argument was
        // valid: in {"5", "abc"} pictures stays 20.
        EXPECT_EQ(o.pictures, 20) << c.args[0];
        EXPECT_EQ(o.rounds, 3) << c.args[0];
    }
}

TEST(BenchArguments, ABenchmarkWithoutArgumentsSaysSoAndNamesAnyItIsGiven) {
    const Outcome help = Read({"--help"}, false);
    EXPECT_EQ(help.code, 0);
    // With no parameters, the usage line lists none and says so, and the columns text follows it.
    EXPECT_EQ(help.out, "usage: bench\nIt takes no arguments.\ncolumns: ...\n");

    // An empty argument list is a plain run, not a refusal.
    EXPECT_EQ(Read({}, false).code, -1);

    const Outcome bad = Read({"5"}, false);
    EXPECT_EQ(bad.code, 2);
    EXPECT_EQ(bad.error.rfind("bench: unexpected argument \"5\" (it takes none)\nusage: bench\n", 0), 0u) << bad.error;
}
