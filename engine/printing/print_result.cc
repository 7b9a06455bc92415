/*
 * Turns a job's outcome into a static string that callers must not free.
 */
#include "engine/printing/print_result.h"

namespace printing {

const char* PrintResultText(PrintResult result) {
  switch (result) {
    case PrintResult::kSuccess:
      return "success";
    case PrintResult::kInvalidPageRange:
      return "Page range syntax error";
    case PrintResult::kPageRangeBeyondCount:
      return "Page range exceeds page count";
    case PrintResult::kPageGone:
      return "The page went before it was printed";
    case PrintResult::kRenderFailed:
      return "Printing failed";
  }
  // Reached only by a value that matches no enumerator.
  return "Printing failed";
}

}  // namespace printing
