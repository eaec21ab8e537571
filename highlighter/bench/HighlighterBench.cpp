// Conversion throughput of both converters on a large generated Pascal source. Two baselines from the same
// run: copying the source through memory, and filling a fresh buffer of the document's size and writing it
// the way the converters write (the floor a conversion that builds its document in memory stands on).
//   highlighter_bench [megabytes, default 32] [runs, default 3]
#include "Progress.h"
#include "UnitPas2Html.h"
#include "UnitPas2Xml.h"

#include <QFile>
#include <QSaveFile>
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
    const qint64 megabytes = argc > 1 ? std::atoll(argv[1]) : 32;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    QTemporaryDir dir;
    const QString source = dir.filePath("Generated.pas");
    const QByteArray text = GenerateSource(megabytes * 1024 * 1024);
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
        QSaveFile out(dir.filePath("copy.pas"));
        out.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        out.write(in.readAll());
        out.commit();
    }, runs);
    std::printf("source %.1f MB, best of %d runs\n", mb, runs);
    std::printf("%-18s %7.1f MB/s\n", "copy of the source", mb / copy);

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
                QByteArray document(outBytes, 'x');
                QSaveFile out(dir.filePath("floor"));
                out.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
                out.write(document);
                out.commit();
            }, 1));
        }
        std::printf("%-18s %7.1f MB/s of source; document %.1f MB; %.2fx the copy, %.2fx the floor (%.2f s)\n",
                    label, mb / t, static_cast<double>(outBytes) / (1024 * 1024), t / copy, t / floor, floor);
    };
    measure("XML (TPas2Xml)", [] { return TPas2Xml(); }, "pasxml.xml");
    measure("HTML (TPas2Html)", [] { return TPas2Html(); }, "pashtm.htm");
    return 0;
}
