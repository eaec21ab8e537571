#pragma once
// The positional arguments of the benchmarks: whole numbers in a fixed order, each with a default, and a usage
// text for --help or for anything that is not such a number.
#include <cstdio>
#include <initializer_list>

namespace platform {

struct TBenchArgument {
    const char* name;     // as the usage line shows it
    int* value;           // holds the default until an argument replaces it
    int least, most;      // the values allowed
    const char* meaning;  // one line for the usage text
};

// Reads argv[1], argv[2], ... into arguments in order. Answers -1 when the benchmark should run; otherwise the
// exit code: 0 after printing the usage for -h or --help, 2 after printing it to error for a bad argument.
// about describes the output and its columns and is printed under the arguments.
int ReadBenchArguments(int argc, char** argv, const char* program, std::initializer_list<TBenchArgument> arguments,
                       const char* about, std::FILE* out = stdout, std::FILE* error = stderr);

}  // namespace platform
