#pragma once

// Writes a Value as JSON text.
//
//   std::string json;
//   if (!base::JSONWriter::Write(value, &json)) ...
//
// Dictionary members come out in ascending byte order of their keys; doubles keep a fraction or an exponent so
// that reading the text back gives doubles again. Writing fails (and leaves `json` empty) for what JSON cannot
// hold: binary values, infinities and NaN, and nesting deeper than `max_depth`. Strings with invalid UTF-8 are
// written with U+FFFD in place of the bad bytes.

#include <cstddef>
#include <string>

#include "engine/base/values/values.h"

namespace base {

class JSONWriter {
 public:
  enum Options : int {
    OPTIONS_NONE = 0,
    // One member or element per line, indented by two spaces per level, and a final line break.
    OPTIONS_PRETTY_PRINT = 1 << 0,
  };

  static constexpr size_t kMaxDepth = 200;

  JSONWriter() = delete;

  static bool Write(const Value& node, std::string* json, size_t max_depth = kMaxDepth);
  static bool WriteWithOptions(const Value& node, int options, std::string* json, size_t max_depth = kMaxDepth);
};

}  // namespace base
