// The unit in which sample data moves between files and tracs.
#pragma once

#include <cstddef>

namespace ondul::wav {

// A multiple of every frame size (1, 2 and 4 bytes), so that a block holds
// whole frames.
inline constexpr std::size_t kBlockBytes = std::size_t{1} << 16;

}  // namespace ondul::wav
