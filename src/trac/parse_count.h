#pragma once

#include <cstdint>

namespace ondul {

// The strict count of WavAllocTrac: one to nine decimal digits and nothing
// else. A leading "-" is recognised and refused: a trac of a negative size
// is never what a script meant. Returns false when the text is no count.
bool ParseCount(const char* text, int32_t* value);

}  // namespace ondul
