/*
 * Builds the fixed table of facts from the rows of ONDUL_FUNCTION_TABLE and routes a call through
 * it by position. Dispatch settles the index and then the argument count before a body runs, and
 * passes the row's own number on for its reports. Lookups by number scan the same table, and the
 * build rejects two rows with one number, so at most one row can match.
 */
#include "rexx/function_table.h"

#include "rexx/functions.h"
#include "rexx/report.h"
#include "trac/sample_space.h"

namespace ondul {
namespace {

#define ONDUL_FACTS(NAME, NUMBER, FEWEST, MOST, WRONG_COUNT, REPORT_NAME, USAGE) \
  {#NAME, NUMBER, FEWEST, MOST, WrongCount::WRONG_COUNT, REPORT_NAME, USAGE, &fn::NAME},
const FunctionFacts kTable[kFunctionCount] = {ONDUL_FUNCTION_TABLE(ONDUL_FACTS)};
#undef ONDUL_FACTS

// Two rows with one FunctionNumber would print one function's name and
// usage for the other.
constexpr bool NumbersAreDistinct() {
#define ONDUL_NUMBER(NAME, NUMBER, ...) NUMBER,
  constexpr unsigned numbers[] = {ONDUL_FUNCTION_TABLE(ONDUL_NUMBER)};
#undef ONDUL_NUMBER
  for (unsigned i = 0; i < kFunctionCount; ++i)
    for (unsigned j = i + 1; j < kFunctionCount; ++j)
      if (numbers[i] == numbers[j]) return false;
  return true;
}
static_assert(NumbersAreDistinct(), "two rows of the function table share a FunctionNumber");

}  // namespace

const FunctionFacts& FunctionAt(unsigned index) { return kTable[index]; }

const FunctionFacts* FunctionNumbered(unsigned function_number) {
  for (const FunctionFacts& facts : kTable)
    if (facts.number == function_number) return &facts;
  return nullptr;
}

unsigned Dispatch(unsigned index, const Args& args, Result& result) {
  if (index >= kFunctionCount) return kRefused;
  const FunctionFacts& facts = kTable[index];
  if (!args.count_in(facts.fewest, facts.most)) {
    if (facts.wrong_count == WrongCount::kReturnOne) return 1;
    return Refuse(facts.number, ErrorCode::kInvalidParameter);
  }
  // Every trac the call checks stays alive until it returns.
  trac::CallLeases leases;
  return facts.body(args, result, facts.number);
}

// Runs after a call has thrown. It is noexcept, so an exception leaving it would end the process.
// The index is tested again here because this lookup does not go through Dispatch.
unsigned AnswerEscapedException(unsigned index) noexcept {
  const unsigned number = index < kFunctionCount ? kTable[index].number : kNoFunction;
  return Refuse(number, ErrorCode::kWorkMemoryNotAllocated);
}

}  // namespace ondul
