// WavStats: the levels of a run of samples, into a REXX stem.
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "edit/sample_stats.h"
#include "frame/frame.h"
#include "rexx/stem.h"

namespace ondul {
namespace {

// The elements, in the order they are set. Sample values and counts are
// whole numbers ("%d"); levels are fractions of full scale with the
// family's six decimals ("%f", as WavPeak and WavAvg answer them), and so
// are the dB values, where six decimals resolve a millionth of a dB at any
// level; a level of 0 is -INF dB.
constexpr const char* kTails[] = {"MIN", "MAX", "PEAK", "PEAK_DB", "RMS",
                                  "RMS_DB", "DC", "FULLSCALE", "LENGTH"};
constexpr std::size_t kLongestTail = 9;  // FULLSCALE

void FormatDecibels(char* text, std::size_t size, double db) {
  if (std::isinf(db))
    std::snprintf(text, size, "-INF");
  else
    std::snprintf(text, size, "%f", db);
}

}  // namespace

unsigned fn::WavStats(const Args& args, Result& result, unsigned fn) {
  int32_t p = 0, n = 0;
  if (!ReadPointerAndLength(args, fn, &p, &n)) return kRefused;
  StemCursor cursor;
  PrepareNamedStemCursor(args.text(2), args.length(2), kLongestTail, &cursor);
  if (!cursor.usable) return RefuseUnusableStem(fn, result);
  const Run run = CheckTrac(p, n, fn);
  if (!run) return kRefused;
  const edit::SampleStats stats = edit::MeasureStats(run.samples(n));
  const edit::Levels levels = edit::LevelsOf(stats, static_cast<std::size_t>(n));

  // "%f" of a level (at most 1.000031) or of a dB value (at most 0.0003,
  // at least -200) fits easily.
  char texts[std::size(kTails)][64];
  std::snprintf(texts[0], sizeof texts[0], "%d", static_cast<int>(stats.min));
  std::snprintf(texts[1], sizeof texts[1], "%d", static_cast<int>(stats.max));
  std::snprintf(texts[2], sizeof texts[2], "%f", levels.peak);
  FormatDecibels(texts[3], sizeof texts[3], levels.peak_db);
  std::snprintf(texts[4], sizeof texts[4], "%f", levels.rms);
  FormatDecibels(texts[5], sizeof texts[5], levels.rms_db);
  std::snprintf(texts[6], sizeof texts[6], "%f", levels.dc);
  std::snprintf(texts[7], sizeof texts[7], "%" PRId64, stats.full_scale);
  std::snprintf(texts[8], sizeof texts[8], "%d", static_cast<int>(n));
  for (std::size_t k = 0; k < std::size(kTails); ++k) {
    if (WriteNamedStemElement(&cursor, kTails[k], texts[k], fn) == 0) continue;
    // Elements already set stay, as WavAnalyze leaves them.
    result.format("%i", static_cast<int>(ErrorCode::kVariablePool));
    return kRefused;
  }
  return AnswerZero(result);
}

}  // namespace ondul
