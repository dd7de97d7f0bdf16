/*
 * Narrows the general real-number reader to the one amplitude range the generators share.
 */
#include "edit/edit_args.h"

#include "rexx/frame.h"

namespace ondul::edit {

bool ReadAmplitudeArg(const Args& args, unsigned index, unsigned function_number, double* out) {
  return ReadRealArg(args, index, function_number, 0.0, 1.0, 14, out);
}

}  // namespace ondul::edit
