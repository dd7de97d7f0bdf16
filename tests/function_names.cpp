// Prints the name of every row of the function table, one a line: the
// entry points the shared object must export (check_exports.sh).
#include <cstdio>

#include "rexx/function_table.h"

int main() {
#define ONDUL_NAME(NAME, ...) std::puts(#NAME);
  ONDUL_FUNCTION_TABLE(ONDUL_NAME)
#undef ONDUL_NAME
}
