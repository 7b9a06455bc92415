#pragma once

// How a print job ended, and the text the print system gives for it.

namespace printing {

enum class PrintResult {
  kSuccess = 0,
  // The page-range text does not parse ("1-3, 5" parses).
  kInvalidPageRange = 1,
  // A range names a page beyond the document's last.
  kPageRangeBeyondCount = 2,
  // The page, its frame or its renderer went before the job was done.
  kPageGone = 3,
  kRenderFailed = 4,
};

const char* PrintResultText(PrintResult result);

}  // namespace printing
