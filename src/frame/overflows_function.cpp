// WavOverflows: the count of the last call on this thread that stored samples.
#include <cinttypes>

#include "frame/frame.h"
#include "frame/overflow_count.h"

namespace ondul {

// A count above 2^31 would need a call storing more samples than two tracs
// hold; it is kept and answered in 64 bits all the same.
unsigned fn::WavOverflows(const Args&, Result& result, unsigned) {
  result.format("%" PRId64, LastOverflows());
  return kAccepted;
}

}  // namespace ondul
