// Conversion throughput of both converters on a large generated Pascal source. Two baselines from the same
// run: reading the source file and writing its bytes to a new file, and filling a fresh buffer of the
// document's size and writing it the way the converters write (the floor a conversion that builds its
// document in memory stands on).
//   highlighter_bench [megabytes [runs]]   (positional; defaults 32 3)
#include "BenchArguments.h"
#include "FileBytes.h"
#include "Progress.h"
#include "UnitPas2Html.h"
#include "UnitPas2Xml.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

namespace {

// Routines as a program holds them: declarations, statements, comments, strings with Chinese text.
QByteArray GenerateSource(qint64 bytes) {
    std::mt19937 rng(42);
    const auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    const char* const names[] = {"Count", "Index", "FileName", "Bitmap", "Sender", "i", "j", "Total", "Row", "Col"};
    QByteArray s = "unit Generated;\r\n\r\ninterface\r\n\r\nuses SysUtils, Classes;\r\n\r\nimplementation\r\n\r\n";
    int routine = 0;
    while (s.size() < bytes) {
        s += "{ Routine " + QByteArray::number(routine) + ": \xBC\xC6\xCB\xE3\xBA\xCF\xBC\xC6 }\r\n";
        s += (pick(2) ? "procedure TForm1.Step" : "function Calc") + QByteArray::number(routine++) +
             "(Sender: TObject; Count: Integer);\r\nvar\r\n  i, j: Integer;\r\n  S: string;\r\nbegin\r\n";
        const int lines = 5 + pick(20);
        for (int l = 0; l < lines; ++l) {
            const QByteArray a = names[pick(10)], b = names[pick(10)];
            switch (pick(6)) {
            case 0: s += "  " + a + " := " + b + " + " + QByteArray::number(pick(1000)) + ";\r\n"; break;
            case 1: s += "  if " + a + " < $" + QByteArray::number(pick(65536), 16).toUpper() + " then\r\n"; break;
            case 2: s += "    S := '\xCE\xC4\xBC\xFE ' + IntToStr(" + a + ") + #13#10;  // \xD7\xA2\xCA\xCD\r\n"; break;
            case 3: s += "  for i := 0 to " + b + " - 1 do (* inner <loop> *)\r\n"; break;
            case 4: s += "  while (" + a + " > 0) and not Terminated do Dec(" + a + ");\r\n"; break;
            default: s += "  Memo1.Lines.Add(Format('%d: %s', [" + a + ", S]));\r\n"; break;
            }
        }
        s += "end;\r\n\r\n";
    }
    return s + "end.\r\n";
}

double Seconds(const std::function<void()>& run, int runs) {
    double best = 1e100;
    for (int r = 0; r < runs; ++r) {
        const auto start = std::chrono::steady_clock::now();
        run();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    int megabytes = 32, runs = 3;
    const int refused = platform::ReadBenchArguments(
        argc, argv, "highlighter_bench",
        {{"megabytes", &megabytes, 1, 1024, "size of the generated Pascal source"},
         {"runs", &runs, 1, 100, "runs of each measurement; the best time is shown"}},
        "Converts the source to XML and to HTML and prints MB of source per second (higher is faster) beside\n"
        "two baselines: the file read and write (reading the source file and writing its bytes to a new file)\n"
        "and the floor (filling a buffer as large as the converter's output document and writing it to a new\n"
        "file, the least any converter that builds its document in memory must spend). The ratios are the\n"
        "conversion's time over each baseline's: larger is slower.\n");
    if (refused >= 0) return refused;
    QTemporaryDir dir;
    const QString source = dir.filePath("Generated.pas");
    const QByteArray text = GenerateSource(qint64(megabytes) * 1024 * 1024);
    {
        QFile f(source);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(source));
            return 1;
        }
    }
    const double mb = static_cast<double>(text.size()) / (1024 * 1024);
    platform::TNullProgress progress;

    const double copy = Seconds([&] {
        QFile in(source);
        in.open(QIODevice::ReadOnly);
        platform::WriteFileBytes(dir.filePath("copy.pas"), in.readAll());
    }, runs);
    std::printf("source %.1f MB, best of %d runs\n", mb, runs);
    std::printf("%-19s %7.1f MB/s (reading the source file and writing its bytes to a new file)\n",
                "file read and write", mb / copy);

    const auto measure = [&](const char* label, auto make, const char* output) {
        // Conversion and floor take turns, so that both meet the disk and the page cache in the same state.
        double t = 1e100, floor = 1e100;
        qint64 outBytes = 0;
        for (int r = 0; r < runs; ++r) {
            t = std::min(t, Seconds([&] {
                auto converter = make();
                converter.SetInputFile(source);
                converter.SetOutputFile(dir.filePath(output));
                converter.ConvertFile(progress);
            }, 1));
            outBytes = QFile(dir.filePath(output)).size();
            floor = std::min(floor, Seconds([&] {
                // Through the routine the converters write with, so both pay the same syncs.
                platform::WriteFileBytes(dir.filePath("floor"), QByteArray(outBytes, 'x'));
            }, 1));
        }
        std::printf("%-19s %7.1f MB/s of source; document %.1f MB; %.2f x the file read and write, %.2f x the floor "
                    "(writing a new file of the document's size: %.2f s)\n",
                    label, mb / t, static_cast<double>(outBytes) / (1024 * 1024), t / copy, t / floor, floor);
    };
    measure("XML (TPas2Xml)", [] { return TPas2Xml(); }, "pasxml.xml");
    measure("HTML (TPas2Html)", [] { return TPas2Html(); }, "pashtm.htm");
    return 0;
}
