#pragma once

// How deep objects nest in a value the script engine's serializer wrote, read from its bytes: every road a
// value leaves an isolate by (IPC, ports, workers, utility processes) holds the same depth limit, whichever
// process or thread writes, and however much stack the writer had left. The scan reads each tag's payload only
// to step over it, so checking costs one pass over the bytes and runs no script.
//
//   if (binding::ScanCloneDepth(bytes, binding::kMaxCloneDepth) == binding::CloneDepth::kTooDeep) ...

#include <cstdint>
#include <span>

namespace binding {

// Objects, arrays, maps and sets may nest this many levels: `[[]]` is two.
inline constexpr int kMaxCloneDepth = 1000;

enum class CloneDepth {
  kWithin,
  kTooDeep,
  kUnknown,  // the bytes hold a tag this scan does not know: nothing can be said
};

CloneDepth ScanCloneDepth(std::span<const uint8_t> bytes, int max_depth);

}  // namespace binding
