#pragma once

// One message on a channel: a fixed little-endian header, the payload, and the descriptors sent beside it.
//
//   offset  size  field
//   0       4     payload length (bytes after the header)
//   4       4     endpoint id (0: process control)
//   8       4     method ordinal
//   12      4     flags (FrameFlags)
//   16      8     request id (0 when no reply is expected)
//   24      2     descriptor count
//
// The descriptors go out by SCM_RIGHTS with the frame's first bytes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/files/scoped_fd.h"

namespace ipc {

enum FrameFlags : uint32_t {
  kFrameRequest = 1u << 0,       // the caller waits for a reply with this request id
  kFrameReply = 1u << 1,         // answers `request_id`
  kFrameSync = 1u << 2,          // with kFrameRequest: the caller blocks until the reply
  kFrameClose = 1u << 3,         // the endpoint is closed; the payload may hold a reason
  kFrameReplyDropped = 1u << 4,  // the responder for `request_id` was destroyed unrun
};
inline constexpr uint32_t kKnownFrameFlags = (1u << 5) - 1;

inline constexpr size_t kFrameHeaderSize = 26;
// A peer that announces more is refused: the limits keep one frame from exhausting this process.
inline constexpr uint32_t kMaxFramePayload = 256u * 1024 * 1024;
inline constexpr uint16_t kMaxFrameFds = 64;

struct FrameHeader {
  uint32_t payload_length = 0;
  uint32_t endpoint = 0;
  uint32_t ordinal = 0;
  uint32_t flags = 0;
  uint64_t request_id = 0;
  uint16_t fd_count = 0;

  void WriteTo(uint8_t* out) const;
  static FrameHeader ReadFrom(const uint8_t* in);
};

struct Frame {
  FrameHeader header;
  std::vector<uint8_t> payload;
  std::vector<base::ScopedFD> fds;
};

// Cuts a received byte stream into frames, with the descriptors that came along. Feed it what each read gave;
// Next hands out complete frames in order. Any breach of the format is final: the reader stays broken and
// error() says why.
class FrameReader {
 public:
  enum class Status { kFrame, kNeedMore, kBroken };

  void AddBytes(const uint8_t* data, size_t size);
  void AddFd(base::ScopedFD fd) { fds_.push_back(std::move(fd)); }
  Status Next(Frame* frame);
  const std::string& error() const { return error_; }
  size_t buffered() const { return buffer_.size() - offset_; }
  // How many more bytes complete the frame begun (or, with none begun, its header).
  size_t BytesToCompleteFrame() const;

 private:
  Status Break(std::string reason);

  std::vector<uint8_t> buffer_;
  size_t offset_ = 0;
  std::vector<base::ScopedFD> fds_;
  size_t fds_offset_ = 0;
  std::string error_;
};

}  // namespace ipc
