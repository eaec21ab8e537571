#pragma once
// Batch files as the programs write them, run by a small interpreter of our own: "@" and "echo" lines,
// ":label", "goto label", "if [not] exist path command", "del path...", "rem". Everything else is skipped,
// as the command interpreter reports and skips an unknown command. Every run is bounded: it ends after a
// fixed number of statements, and each backward jump first pauses, so a loop that waits for a file spends
// time rather than processor.
#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

namespace platform {

struct BatchCommand {
    enum Kind { Nothing, Goto, Del } kind = Nothing;
    std::vector<std::string> paths;  // Del: absolute paths, bytes as on disk
    int target = -1;                 // Goto: the statement after the label; -1 ends the batch
};

struct BatchStatement {
    bool conditional = false;  // "if exist"
    bool negate = false;       // "if not exist"
    std::string conditionPath;
    BatchCommand command;
};

struct BatchProgram {
    std::vector<BatchStatement> statements;
};

struct BatchLimits {
    int maxStatements = 4000;
    int backwardJumpPauseMs = 50;
};

// Parses batch text; relative paths are taken from workingDir.
BatchProgram ParseBatch(const QByteArray& text, const QString& workingDir);

// Runs program here and now; answers the number of statements run. Touches no memory allocator and calls
// only async-signal-safe functions, so it may run in a forked child.
int RunBatch(const BatchProgram& program, const BatchLimits& limits);

// Reads the batch file (relative to workingDir) and runs it in a detached process of its own that outlives
// the caller; false when the file cannot be read or no process could be started.
bool StartBatchDetached(const QString& batchFile, const QString& workingDir, const BatchLimits& limits = {});

constexpr int SW_HIDE = 0;

// Windows' WinExec for the batch files the programs start: a ".bat" or ".cmd" file runs detached through
// the interpreter with the current directory as its own. Answers a value above 31 on success.
int WinExec(const QString& commandLine, int showCommand);

}  // namespace platform
