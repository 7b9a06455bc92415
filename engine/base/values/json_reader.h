#pragma once

// Parses JSON text (RFC 8259) into a Value.
//
//   std::optional<base::Value> value = base::JSONReader::Read(text);
//   auto [value, error] = base::JSONReader::ReadAndReturnValueWithError(text, base::JSON_PARSE_RELAXED);
//
// Integers that fit in 32 bits become INTEGER values, every other number a DOUBLE. A key that appears twice keeps
// its last value. Nesting deeper than `max_depth` fails while parsing, before the tree grows, so a hostile
// document cannot exhaust the stack.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/values/values.h"

namespace base {

// Bits for the `options` argument. JSON_PARSE_RFC accepts strict RFC 8259 text in valid UTF-8 only.
enum JSONParserOptions : int {
  JSON_PARSE_RFC = 0,
  // Invalid UTF-8 byte sequences anywhere in the text become U+FFFD instead of failing the parse.
  JSON_REPLACE_INVALID_CHARACTERS = 1 << 1,
  // "// ..." and "/* ... */" comments count as white space.
  JSON_ALLOW_COMMENTS = 1 << 2,
  // A UTF-8 byte-order mark before the text is skipped.
  JSON_ALLOW_BYTE_ORDER_MARK = 1 << 5,
  // A comma after the last element of an array or the last member of an object is ignored.
  JSON_ALLOW_TRAILING_COMMAS = 1 << 6,
};

// The relaxations accepted for files that tools and people write: the archive index and the setting lists stored
// as JSON text.
inline constexpr int JSON_PARSE_RELAXED = JSON_ALLOW_COMMENTS | JSON_ALLOW_BYTE_ORDER_MARK | JSON_ALLOW_TRAILING_COMMAS;
static_assert(JSON_PARSE_RELAXED == 100);

class JSONReader {
 public:
  static constexpr size_t kStackMaxDepth = 200;

  struct ValueWithError {
    std::optional<Value> value;
    // Empty on success; otherwise what failed and where, for logs.
    std::string error_message;
  };

  JSONReader() = delete;

  static std::optional<Value> Read(std::string_view json, int options = JSON_PARSE_RFC,
                                   size_t max_depth = kStackMaxDepth);

  static ValueWithError ReadAndReturnValueWithError(std::string_view json, int options = JSON_PARSE_RFC,
                                                    size_t max_depth = kStackMaxDepth);
};

}  // namespace base
