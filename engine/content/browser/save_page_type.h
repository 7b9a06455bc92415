#pragma once

// How the engine saves a page to disk: the document alone, the document with a folder of its resources, or
// one MIME archive.

#include <cstdint>

namespace content {

enum class SavePageType : int32_t {
  kUnknown = -1,
  kAsOnlyHtml = 0,
  kAsCompleteHtml = 1,
  kAsMhtml = 2,
};

}  // namespace content
