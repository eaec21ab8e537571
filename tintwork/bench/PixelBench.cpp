// Speed of Tintwork's pixel routines on a 24-megapixel picture, each beside a plain memory copy of the
// same picture measured in the same run, so the ratio shows how far a routine is from the memory limit.
// Run by hand: build/bench/tintwork_bench [repetitions]   (positional; default 3)
#include "BenchArguments.h"
#include "Progress.h"
#include "Unit3.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using platform::TBitmap;

namespace {

// 6000 x 4000 gives the 24.0 megapixels used in every rate below.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

// A photograph-like picture: smooth gradients with some noise.
void FillPicture(TBitmap& picture) {
    // A fixed seed makes every run time the same picture.
    unsigned state = 12345;
    for (int y = 0; y < picture.Height(); ++y) {
        std::uint8_t* row = picture.ScanLine(y);
        for (int x = 0; x < picture.Width(); ++x) {
            // A linear congruential step; unsigned arithmetic wraps modulo 2^32, so the overflow
            // is intended.
            state = state * 1664525u + 1013904223u;
            // The top four bits give a noise of 0 to 15, added to a slow gradient in each channel;
            // & 0xFF wraps a sum past 255 back to the start, e.g. blue at x = 6000 is 250 + noise.
            const int noise = int(state >> 28);
            row[3 * x] = std::uint8_t((x / 24 + noise) & 0xFF);
            row[3 * x + 1] = std::uint8_t((y / 16 + noise) & 0xFF);
            row[3 * x + 2] = std::uint8_t(((x + y) / 40 + noise) & 0xFF);
        }
    }
}

// Copies row by row through ScanLine, BytesPerLine bytes at a time, so any row padding is copied
// as well; to must have at least as many rows and bytes per line as from, which holds here because
// all three pictures are kWidth x kHeight.
void CopyPixels(const TBitmap& from, TBitmap& to) {
    for (int y = 0; y < from.Height(); ++y) std::memcpy(to.ScanLine(y), from.ScanLine(y), size_t(from.BytesPerLine()));
}

// steady_clock is monotonic, so a change of the system clock cannot distort a timing.
double Seconds(const std::function<void()>& fn) {
    const auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The legend, in the usage text and above the table of a run.
constexpr char kColumns[] =
    "Columns: ms = best time of one run; MP/s = megapixels per second (higher is faster); x memcpy = the\n"
    "routine's time over the memcpy's (larger is slower). memcpy reads one picture and writes another, as the\n"
    "...Preview routines do: for them 1.00 is memory speed. The other routines change one picture in place,\n"
    "reading each byte and writing it back where it was, which can move fewer bytes between memory and\n"
    "processor than a copy into a second picture: there a routine held back only by memory may come in below\n"
    "1.00 (how far depends on the machine).\n"
    "OtherEffect N is the numbered effect N (0 to 20) of Tintwork's menus 滤镜 > 其他滤镜1/2.\n";

}  // namespace

int main(int argc, char** argv) {
    int repetitions = 3;
    const std::string about =
        std::string("Times each of Tintwork's pixel routines on a 6000 x 4000 picture (24 MP) and, as the\n"
                    "baseline, one memcpy of a picture of that size.\n") +
        kColumns;
    // A result of 0 or more ends the run and is returned as the exit status; a negative result
    // means the run goes on. The one entry names repetitions with the bounds 1 and 1000.
    const int refused = platform::ReadBenchArguments(
        argc, argv, "tintwork_bench",
        {{"repetitions", &repetitions, 1, 1000, "runs of each routine; the best time is shown"}},
        about.c_str());
    if (refused >= 0) return refused;
    TBitmap pristine(kWidth, kHeight);
    FillPicture(pristine);
    TBitmap picture(kWidth, kHeight);
    TBitmap destination(kWidth, kHeight);
    CopyPixels(pristine, picture);     // touch every page before timing
    CopyPixels(pristine, destination);
    platform::TNullProgress progress;
    const double megapixels = double(kWidth) * kHeight / 1e6;

    // Baseline: one memcpy of the whole pixel buffer into another, which touches twice the memory that an
    // in-place routine touches.
    const size_t bytes = size_t(pristine.BytesPerLine()) * size_t(kHeight);
    // Two buffers of the picture's size, filled with different bytes so that their pages exist
    // before the first timed copy.
    std::vector<std::uint8_t> a(bytes, 1), b(bytes, 2);
    double copyBest = 1e9;
    // Two extra runs make the memcpy baseline a best of at least three, even when repetitions is
    // 1.
    for (int i = 0; i < repetitions + 2; ++i)
        copyBest = std::min(copyBest, Seconds([&] { std::memcpy(b.data(), a.data(), bytes); }));
    const double copyRate = megapixels / copyBest;
    std::printf("picture %d x %d (%.1f MP), best of %d runs\n%s", kWidth, kHeight, megapixels, repetitions, kColumns);
    std::printf("%-26s %9s %10s %8s\n", "routine", "ms", "MP/s", "x memcpy");
    std::printf("%-26s %9.1f %10.1f %8.2f\n", "memcpy (baseline)", copyBest * 1e3, copyRate, 1.0);

    // Each routine gets fixed arguments. In-place routines change picture, while preview forms
    // read pristine and write destination, so they need no restore.
    const std::vector<std::pair<std::string, std::function<void()>>> routines = {
        {"RGBChange", [&] { RGBChange(picture, 20, -10, 5, progress); }},
        {"RGBChangePreview", [&] { RGBChangePreview(pristine, destination, 20, -10, 5); }},
        {"BrightnessChange", [&] { BrightnessChange(picture, 30, progress); }},
        {"BrightnessChangePreview", [&] { BrightnessChangePreview(pristine, destination, 30); }},
        {"ContrastChange 0", [&] { ContrastChange(picture, 0, progress); }},
        {"ContrastChange 1", [&] { ContrastChange(picture, 1, progress); }},
        {"SaturationChange", [&] { SaturationChange(picture, 300, progress); }},
        {"SaturationChangePreview", [&] { SaturationChangePreview(pristine, destination, 300); }},
        {"GrayAverage", [&] { GrayAverage(picture, progress); }},
        {"GrayWeightAverage", [&] { GrayWeightAverage(picture, progress); }},
        {"EffectInvert", [&] { EffectInvert(picture, progress); }},
        {"EffectExposure", [&] { EffectExposure(picture, progress); }},
        {"EffectEmboss", [&] { EffectEmboss(picture, progress); }},
        {"EffectEngrave", [&] { EffectEngrave(picture, progress); }},
        {"EffectBlur", [&] { EffectBlur(picture, progress); }},
        {"EffectSharpen", [&] { EffectSharpen(picture, progress); }},
        {"EffectPurple", [&] { EffectPurple(picture, progress); }},
        {"EffectGhost", [&] { EffectGhost(picture, progress); }},
    };
    std::vector<std::pair<std::string, std::function<void()>>> all = routines;
    // Effects 0 to 20; a higher number changes nothing and is not worth a row.
    for (std::uint32_t index = 0; index <= 20; ++index)
        all.emplace_back("OtherEffect " + std::to_string(index), [&, index] { OtherEffect(picture, index, progress); });

    for (const auto& [name, run] : all) {
        double best = 1e9;
        for (int i = 0; i < repetitions; ++i) {
            // picture is restored before every run, outside the timing, so that each repetition
            // starts from the same pixels instead of compounding the previous result.
            CopyPixels(pristine, picture);
            best = std::min(best, Seconds(run));
        }
        const double rate = megapixels / best;
        // copyRate / rate equals best / copyBest, e.g. a routine taking 60 ms against a 40 ms
        // memcpy shows 1.50.
        std::printf("%-26s %9.1f %10.1f %8.2f\n", name.c_str(), best * 1e3, rate, copyRate / rate);
    }
    return 0;
}
