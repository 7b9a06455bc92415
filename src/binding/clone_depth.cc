#include "src/binding/clone_depth.h"

#include <cstring>

namespace binding {

namespace {

// The first serializer version that writes flags after an array buffer view.
constexpr uint32_t kFirstVersionWithViewFlags = 14;
// Our own host object: a native image (see structured_clone.h).
constexpr uint8_t kNativeImageTag = 0x69;

class DepthScanner {
 public:
  DepthScanner(std::span<const uint8_t> bytes, int max_depth)
      : position_(bytes.data()), end_(bytes.data() + bytes.size()), max_depth_(max_depth) {}

  CloneDepth Scan() {
    while (position_ < end_) {
      const uint8_t tag = *position_++;
      if (IsBegin(tag)) {
        if (++depth_ > max_depth_) return CloneDepth::kTooDeep;
        if ((tag == 'a' || tag == 'A') && !SkipVarint()) return CloneDepth::kUnknown;
        continue;
      }
      if (!SkipPayload(tag)) return CloneDepth::kUnknown;
    }
    return CloneDepth::kWithin;
  }

 private:
  static bool IsBegin(uint8_t tag) { return tag == 'o' || tag == 'a' || tag == 'A' || tag == ';' || tag == '\''; }

  // Steps over what follows `tag`; false on a tag this scan does not know or on bytes that end early.
  bool SkipPayload(uint8_t tag) {
    switch (tag) {
      case 0xFF: {  // a version header
        uint32_t version = 0;
        if (!ReadVarint(&version)) return false;
        version_ = version;
        return true;
      }
      case '\0':  // padding
      case '-':   // an array's hole
      case '_':
      case '0':
      case 'T':
      case 'F':
      case 'y':
      case 'x':
      case 's':  // a string object: its string follows as a value of its own
        return true;
      case '?':  // the object count to verify
      case 'I':
      case 'U':
      case '^':  // an object met before
      case 't':  // transferred array buffer
      case 'u':  // shared array buffer
      case 'p':  // shared object
      case 'w':  // wasm module
      case 'm':  // wasm memory: its shared buffer follows as a value of its own
        return SkipVarint();
      case 'N':
      case 'D':
      case 'n':
        return SkipBytes(sizeof(double));
      case 'Z':
      case 'z':
        return SkipBigInt();
      case '"':
      case 'c':
      case 'S':
      case 'B':
        return SkipSized();
      case '~': {  // resizable array buffer: length, maximum length, bytes
        uint32_t length = 0;
        return ReadVarint(&length) && SkipVarint() && SkipBytes(length);
      }
      case 'R':
        return SkipString() && SkipVarint();
      case 'V':  // a view on the array buffer just before it
        if (!SkipBytes(1) || !SkipVarint() || !SkipVarint()) return false;
        return version_ < kFirstVersionWithViewFlags || SkipVarint();
      case 'r':
        return SkipError();
      case '\\':
        return SkipNativeImage();
      case '{':  // the end of an object, with its property count
      case ':':  // the end of a map, with its entry count
      case ',':  // the end of a set, with its entry count
        --depth_;
        return SkipVarint();
      case '@':  // the ends of arrays, with their property count and length
      case '$':
        --depth_;
        return SkipVarint() && SkipVarint();
      default:
        return false;
    }
  }

  bool SkipError() {
    while (position_ < end_) {
      switch (*position_++) {
        case 'E':
        case 'R':
        case 'F':
        case 'S':
        case 'T':
        case 'U':  // the prototype
          continue;
        case 'm':  // message
        case 's':  // stack
          if (!SkipString()) return false;
          continue;
        case '.':
          return true;
        default:  // a cause, whose value nests: left unknown
          return false;
      }
    }
    return false;
  }

  bool SkipNativeImage() {
    uint32_t count = 0;
    if (!SkipBytes(1) || position_[-1] != kNativeImageTag || !ReadVarint(&count)) return false;
    for (uint32_t i = 0; i < count; ++i) {
      if (!SkipBytes(sizeof(double)) || !SkipSized()) return false;
    }
    return true;
  }

  // A string where only a string may stand, after any padding.
  bool SkipString() {
    while (position_ < end_ && *position_ == '\0') ++position_;
    if (position_ == end_) return false;
    const uint8_t tag = *position_++;
    return (tag == '"' || tag == 'c' || tag == 'S') && SkipSized();
  }

  bool SkipBigInt() {
    uint32_t bitfield = 0;
    return ReadVarint(&bitfield) && SkipBytes((bitfield >> 1) & 0x3FFFFFFF);
  }

  bool SkipSized() {
    uint32_t length = 0;
    return ReadVarint(&length) && SkipBytes(length);
  }

  bool SkipBytes(size_t count) {
    if (static_cast<size_t>(end_ - position_) < count) return false;
    position_ += count;
    return true;
  }

  bool SkipVarint() {
    uint32_t ignored = 0;
    return ReadVarint(&ignored);
  }

  bool ReadVarint(uint32_t* value) {
    uint64_t result = 0;
    for (int shift = 0; position_ < end_ && shift < 64; shift += 7) {
      const uint8_t byte = *position_++;
      result |= static_cast<uint64_t>(byte & 0x7F) << shift;
      if ((byte & 0x80) == 0) {
        *value = static_cast<uint32_t>(result);
        return true;
      }
    }
    return false;
  }

  const uint8_t* position_;
  const uint8_t* const end_;
  const int max_depth_;
  int depth_ = 0;
  uint32_t version_ = 0;
};

}  // namespace

CloneDepth ScanCloneDepth(std::span<const uint8_t> bytes, int max_depth) {
  return DepthScanner(bytes, max_depth).Scan();
}

}  // namespace binding
