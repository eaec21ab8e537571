#pragma once
// Tintwork's pixel routines: colour adjustments, grey conversions, filters and the numbered channel
// effects on the 24-bit picture (blue, green, red per pixel, every row reached through ScanLine).
//
// Progress: an in-place routine sets the sink's maximum to the last row it reports and the position to
// each row it has finished; only ContrastChange and SaturationChange first reset the position to 0.
// The routines never show or hide the sink. Preview forms write a destination bitmap and take no sink.
#include "Graphics.h"
#include "Progress.h"

#include <cstdint>

constexpr int IntMin(int a, int b) { return a < b ? a : b; }
constexpr int IntMax(int a, int b) { return a > b ? a : b; }

// Adds a signed offset to each channel, limited to 0..255.
void RGBChange(platform::TBitmap& picture, int red, int green, int blue, platform::TProgressSink& progress);
void RGBChangePreview(const platform::TBitmap& source, platform::TBitmap& destination, int red, int green, int blue);
void BrightnessChange(platform::TBitmap& picture, int offset, platform::TProgressSink& progress);
void BrightnessChangePreview(const platform::TBitmap& source, platform::TBitmap& destination, int offset);

// mode 0 moves channels 3 away from the middle, mode 1 moves them 3 towards 128; any other mode does nothing.
void ContrastChange(platform::TBitmap& picture, int mode, platform::TProgressSink& progress);

// amount 0..510: 0 gives grey, 256 leaves the picture alone, larger values move the channels away from grey.
void SaturationChange(platform::TBitmap& picture, int amount, platform::TProgressSink& progress);
void SaturationChangePreview(const platform::TBitmap& source, platform::TBitmap& destination, int amount);

void GrayAverage(platform::TBitmap& picture, platform::TProgressSink& progress);
void GrayWeightAverage(platform::TBitmap& picture, platform::TProgressSink& progress);

void EffectInvert(platform::TBitmap& picture, platform::TProgressSink& progress);
void EffectExposure(platform::TBitmap& picture, platform::TProgressSink& progress);
void EffectEmboss(platform::TBitmap& picture, platform::TProgressSink& progress);
void EffectEngrave(platform::TBitmap& picture, platform::TProgressSink& progress);
void EffectBlur(platform::TBitmap& picture, platform::TProgressSink& progress);
void EffectSharpen(platform::TBitmap& picture, platform::TProgressSink& progress);
void EffectPurple(platform::TBitmap& picture, platform::TProgressSink& progress);
void EffectGhost(platform::TBitmap& picture, platform::TProgressSink& progress);

// One of the 21 numbered channel-mixing effects (0..20); a larger index changes no pixel.
void OtherEffect(platform::TBitmap& picture, std::uint32_t index, platform::TProgressSink& progress);

// The pixel loops exist in three builds: one for any x86-64 processor, one for x86-64-v3 (AVX2), and one that
// adds AVX-512 with VBMI for the routines that look bytes up in tables (the rest run the x86-64-v3 loops in it).
// The fastest one that the processor runs is used; all give the same bytes, and tests run each.
enum class TPixelCode { Baseline, X86_64_V3, Avx512Vbmi };
TPixelCode PixelCode();
// A build the processor cannot run falls back to the baseline.
void SetPixelCode(TPixelCode code);
