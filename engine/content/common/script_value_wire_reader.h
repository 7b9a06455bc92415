#pragma once

// Generic values read from the script engine's own serialization format, as v8::ValueSerializer writes it
// without host objects: the engine walks a value natively (the own enumerable string keys of plain objects
// straight from their shapes), and this reader makes the generic value that the property-by-property walk of
// content::ScriptValueConverter would make of the same script value:
//
//   std::optional<base::Value> value;
//   switch (content::ReadScriptWireValue(bytes, content::ScriptValueConverter::kMaxDepth, &value)) ...
//
// The reader only takes what it can read exactly that way: plain objects and dense arrays without holes,
// numbers, strings, booleans, null, undefined (skipped inside objects, null inside arrays), ArrayBuffers and
// their views. Anything else (an object met twice, Dates, Maps, sparse arrays, big integers, ...) it leaves to
// the walk.

#include <cstdint>
#include <span>

#include "engine/base/values/values.h"

namespace content {

enum class WireReadResult {
  kValue,        // `out` holds the value
  kTooDeep,      // objects nest deeper than allowed: the value does not convert
  kUnsupported,  // the bytes hold something this reader does not take (or are not the engine's)
};

// `max_depth` objects and arrays may enclose the deepest one; one more does not convert. `out` is only written
// on kValue.
WireReadResult ReadScriptWireValue(std::span<const uint8_t> bytes, int max_depth, base::Value* out);

}  // namespace content
