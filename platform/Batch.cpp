/*
 * Runs batch files with a small interpreter instead of a shell. ParseBatch splits the text into
 * statements in the calling process, collects labels and gotos, and resolves the jumps once the
 * whole text is read. StartBatchDetached parses the file first, then forks twice so a grandchild
 * detached from the caller runs RunBatch. RunBatch only walks the ready program with a program
 * counter, bounded by BatchLimits. WinExec sends .bat and .cmd files to that path and every other
 * program to ShellExecuteWithArguments.
 */
#include "Batch.h"

#include "Shell.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

// Splits a command's arguments: blanks separate them, double quotes group them (and are dropped).
std::vector<QByteArray> Words(const QByteArray& text) {
    // A quote toggles quoting and marks a word as begun, so "" yields an empty word. An unclosed
    // quote runs to the end of the text. Example: del "a b" c gives del, a b and c.
    std::vector<QByteArray> words;
    QByteArray current;
    bool quoted = false, inWord = false;
    for (const char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) words.push_back(current);
            current.clear();
            inWord = false;
        } else {
            current += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(current);
    return words;
}

// The rest of text after its first word (quotes respected).
QByteArray AfterFirstWord(const QByteArray& text) {
    // Skips leading blanks, then the first word, where quoted blanks do not end it. Example: not
    // exist x gives exist x.
    qsizetype i = 0;
    bool quoted = false;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    while (i < text.size() && (quoted || (text[i] != ' ' && text[i] != '\t'))) {
        if (text[i] == '"') quoted = !quoted;
        ++i;
    }
    return text.mid(i).trimmed();
}

// A relative path is joined to workingDir as given, with no normalising.
std::string Absolute(const QByteArray& path, const QByteArray& workingDir) {
    if (path.startsWith('/')) return path.toStdString();
    return (workingDir + '/' + path).toStdString();
}

struct Parser {
    QByteArray workingDir;
    std::vector<std::pair<QByteArray, int>> labels;  // lower-case name, statement index
    std::vector<std::pair<int, QByteArray>> gotos;   // statement index, lower-case label

    // Parses one command; a goto's label is resolved once every label is known.
    BatchCommand Command(const QByteArray& text, int index) {
        BatchCommand command;
        // The keyword is lower-cased, so GOTO and Del match too. Unknown words, echo and rem
        // included, leave the kind at Nothing.
        const QByteArray word = Words(text).empty() ? QByteArray() : Words(text).front().toLower();
        const QByteArray rest = AfterFirstWord(text);
        if (word == "goto") {
            QByteArray label = Words(rest).empty() ? QByteArray() : Words(rest).front().toLower();
            // Drops a leading colon, so goto :end and goto end jump to the same label.
            if (label.startsWith(':')) label.remove(0, 1);
            command.kind = BatchCommand::Goto;
            // Kept by index because the label may come later in the text.
            gotos.emplace_back(index, label);
        } else if (word == "del" || word == "erase") {
            command.kind = BatchCommand::Del;
            for (const QByteArray& w : Words(rest)) command.paths.push_back(Absolute(w, workingDir));
        }
        return command;
    }
};

void Pause(int milliseconds) {
    if (milliseconds <= 0) return;
    // Example: 1250 ms becomes 1 s and 250,000,000 ns. On an interrupt, nanosleep continues with
    // the time still left.
    timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

}  // namespace

BatchProgram ParseBatch(const QByteArray& text, const QString& workingDir) {
    BatchProgram program;
    Parser parser;
    // Relative paths are joined to this absolute directory, encoded as file-name bytes.
    parser.workingDir = QFile::encodeName(QDir(workingDir).absolutePath());
    for (QByteArray line : text.split('\n')) {
        line = line.trimmed();
        while (line.startsWith('@')) line = line.mid(1).trimmed();
        if (line.isEmpty()) continue;
        // A label line adds no statement, so it maps to the index of the statement that follows
        // it. Example: a :top before the third statement maps to 2.
        const int index = int(program.statements.size());
        if (line.startsWith(':')) {
            const auto words = Words(line.mid(1));
            if (!words.empty()) parser.labels.emplace_back(words.front().toLower(), index);
            continue;
        }
        BatchStatement statement;
        const auto words = Words(line);
        if (words.front().toLower() == "if") {
            QByteArray rest = AfterFirstWord(line);
            if (!Words(rest).empty() && Words(rest).front().toLower() == "not") {
                statement.negate = true;
                rest = AfterFirstWord(rest);
            }
            // An if with another test, such as errorlevel, is dropped with its command.
            if (Words(rest).empty() || Words(rest).front().toLower() != "exist") continue;  // other tests: skipped
            rest = AfterFirstWord(rest);
            const auto condition = Words(rest);
            if (condition.empty()) continue;
            statement.conditional = true;
            // The first word after exist is the path, and the text after it is parsed as an
            // ordinary command, goto included.
            statement.conditionPath = Absolute(condition.front(), parser.workingDir);
            statement.command = parser.Command(AfterFirstWord(rest), index);
        } else {
            statement.command = parser.Command(line, index);
        }
        program.statements.push_back(std::move(statement));
    }
    // With duplicate labels the first one wins. An unknown label leaves -1, which ends the run at
    // that goto.
    for (const auto& jump : parser.gotos) {
        const QByteArray& label = jump.second;
        const auto found = std::find_if(parser.labels.begin(), parser.labels.end(), [&](const auto& l) { return l.first == label; });
        program.statements[size_t(jump.first)].command.target = found == parser.labels.end() ? -1 : found->second;
    }
    return program;
}

int RunBatch(const BatchProgram& program, const BatchLimits& limits) {
    const int count = int(program.statements.size());
    int pc = 0, run = 0;
    while (pc >= 0 && pc < count && run < limits.maxStatements) {
        const BatchStatement& s = program.statements[size_t(pc)];
        ++run;
        // pc is advanced before the command so a goto can override it. target < pc then means a
        // jump to this goto or earlier. Example: a goto at index 4 (pc 5) to target 2 pauses
        // first.
        ++pc;
        if (s.conditional) {
            const bool exists = access(s.conditionPath.c_str(), F_OK) == 0;
            // The command runs only when existence differs from negate.
            if (exists == s.negate) continue;
        }
        switch (s.command.kind) {
        case BatchCommand::Nothing: break;
        case BatchCommand::Del:
            for (const std::string& path : s.command.paths) unlink(path.c_str());  // a failed delete is no error
            break;
        case BatchCommand::Goto:
            if (s.command.target >= 0 && s.command.target < pc) Pause(limits.backwardJumpPauseMs);
            pc = s.command.target;
            break;
        }
    }
    // Counts every statement reached, including conditionals whose command was skipped.
    return run;
}

bool StartBatchDetached(const QString& batchFile, const QString& workingDir, const BatchLimits& limits) {
    // A relative batch path is taken from workingDir.
    const QString path = QDir::isAbsolutePath(batchFile) ? batchFile : workingDir + QLatin1Char('/') + batchFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    // Parsed before the fork: the child only reads what is ready and never allocates.
    const BatchProgram program = ParseBatch(file.read(1 << 20), workingDir);
    // Returns false only if the fork fails; the outcome of the batch is never reported.
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // A new session leaves the caller's process group and terminal.
        setsid();
        if (fork() != 0) _exit(0);  // the grandchild belongs to init, so no one has to wait for it
        // If /dev/null cannot be opened, the inherited standard descriptors stay.
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        // Holds no descriptor of the caller's open: a parent waiting for a pipe's end is not kept waiting.
        close_range(3, ~0U, 0);
        RunBatch(program, limits);
        // _exit keeps the child from running exit handlers or flushing stdio buffers copied from
        // the caller.
        _exit(0);
    }
    // Reaps the intermediate child, which exits at once, so the wait is short.
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

int WinExec(const QString& commandLine, int showCommand) {
    // The first word is the program, and the remaining words are its arguments.
    const QStringList words = SplitCommandLine(commandLine);
    if (words.isEmpty()) return 2;  // ERROR_FILE_NOT_FOUND
    const QString program = words.front();
    // A batch path is resolved against the current directory. The answer is 33 on success and 2
    // otherwise.
    if (program.endsWith(QStringLiteral(".bat"), Qt::CaseInsensitive) || program.endsWith(QStringLiteral(".cmd"), Qt::CaseInsensitive))
        return StartBatchDetached(program, QDir::currentPath()) ? 33 : 2;
    // Any other program gets exactly the arguments of its command line.
    return ShellExecuteWithArguments(nullptr, QString(), program, words.mid(1), QString(), showCommand) > 32 ? 33 : 2;
}

}  // namespace platform
