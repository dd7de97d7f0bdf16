#include "edit/next_random.h"

namespace ondul::edit {

Random& SharedRandom() {
  static Random shared;  // state 1 from the library's load on
  return shared;
}

}  // namespace ondul::edit
