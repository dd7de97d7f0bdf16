/*
 * Keeps one count per thread, 0 until that thread first sets it.
 */
#include "frame/overflow_count.h"

namespace ondul {
namespace {

thread_local int64_t last_overflows = 0;

}  // namespace

void SetOverflows(int64_t count) { last_overflows = count; }

int64_t LastOverflows() { return last_overflows; }

}  // namespace ondul
