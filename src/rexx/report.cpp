/*
 * Prints error blocks and usage texts from the function table and the error code list, and
 * remembers that something was printed. ReportError sets that flag before it writes, and
 * TakePrintedFlag reads and clears it. A lookup that finds nothing gives a fixed text, so a block
 * has a name and a message even for an unknown function number.
 */
#include "rexx/report.h"

#include <cstdio>

#include "rexx/call.h"
#include "rexx/function_table.h"

namespace ondul {
namespace {

// One flag per thread, so output on one thread does not mark a call running on another.
thread_local bool printed = false;

}  // namespace

void NotePrinted() { printed = true; }

bool TakePrintedFlag() {
  const bool was = printed;
  printed = false;
  return was;
}

const char* FunctionNameText(unsigned function_number) {
  const FunctionFacts* facts = FunctionNumbered(function_number);
  return facts != nullptr ? facts->report_name : "\n*** name of function not available ***";
}

const char* ErrorMessageText(ErrorCode code) {
  switch (code) {
// Each entry of ONDUL_ERROR_CODES becomes one case, so a code added to that list gets its message
// here without a change to the switch.
#define ONDUL_ERROR_CASE(NAME, NUMBER, MESSAGE) \
  case ErrorCode::NAME: return MESSAGE;
    ONDUL_ERROR_CODES(ONDUL_ERROR_CASE)
#undef ONDUL_ERROR_CASE
  }
  return "*** error description non available ***";
}

void PrintUsage(unsigned function_number) {
  const FunctionFacts* facts = FunctionNumbered(function_number);
  if (facts != nullptr && facts->usage != nullptr)
    std::fputs(facts->usage, stdout);
  else
    std::fputs("*** descrizione funzione non disponibile ***", stdout);
}

void ReportError(unsigned function_number, ErrorCode code) {
  NotePrinted();
  std::fputs("Ondul: function Wav", stdout);
  std::fputs(FunctionNameText(function_number), stdout);
  std::fputs(".\n       ", stdout);
  std::fputs(ErrorMessageText(code), stdout);
  if (code == ErrorCode::kInvalidParameter) PrintUsage(function_number);
}

unsigned Refuse(unsigned function_number, ErrorCode code) {
  ReportError(function_number, code);
  return kRefused;
}

}  // namespace ondul
