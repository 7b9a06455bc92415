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
// The descriptors go out by SCM_RIGHTS with the frame's first bytes. A frame that carries endpoints (pipe ends
// that travel with it, kFrameEndpoints) ends its payload with their ids, four bytes each in the order they
// were made, and their count in four more; the reader hands them out beside the payload, not in it.

#include <cstddef>
#include <cstdint>
#include <span>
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
  kFrameEndpoints = 1u << 5,     // the payload ends with the list of the endpoints the frame carries
};
inline constexpr uint32_t kKnownFrameFlags = (1u << 6) - 1;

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
  // Sent after `payload` as the rest of it, so that a large body goes out without being copied in behind a
  // small head. Received frames hold their whole payload in `payload`.
  std::vector<uint8_t> payload_tail;
  std::vector<base::ScopedFD> fds;
  // The endpoints the frame carries, sent behind the payload (and its tail); received apart from it.
  std::vector<uint32_t> endpoints;
};

// The bytes that end the payload of a frame carrying `endpoints` (not empty).
std::vector<uint8_t> EndpointListBytes(std::span<const uint32_t> endpoints);

// Cuts a received byte stream into frames, with the descriptors that came along. Reads go straight into the
// reader's memory: ReserveForRead says where the next read may put its bytes, CommitRead how many it did
// (AddBytes does both for bytes at hand). Next hands out complete frames in order. Any breach of the format
// is final: the reader stays broken and error() says why.
//
// A large payload is read into a buffer of its own that becomes the frame's payload, so its bytes are never
// copied after the socket read; that buffer comes from the thread's base::ByteBufferPool and grows with what
// really arrives, never ahead of it to the length the peer announced.
class FrameReader {
 public:
  enum class Status { kFrame, kNeedMore, kBroken };

  FrameReader();
  ~FrameReader();

  // Room for the next read: at most `wanted` bytes, and never past the payload being read into its own
  // buffer. Never empty.
  std::span<uint8_t> ReserveForRead(size_t wanted);
  // `size` bytes of the last reservation hold data now.
  void CommitRead(size_t size);
  void AddBytes(const uint8_t* data, size_t size);
  void AddFd(base::ScopedFD fd) { fds_.push_back(std::move(fd)); }
  Status Next(Frame* frame);
  const std::string& error() const { return error_; }
  // Bytes received and not handed out yet.
  size_t buffered() const;
  // How many more bytes complete the frame begun (or, with none begun, its header).
  size_t BytesToCompleteFrame() const;

 private:
  Status Break(std::string reason);
  // Moves a large payload begun in `buffer_` into a buffer of its own.
  void StartLargePayload(const FrameHeader& header);
  void TakeFds(uint16_t count, Frame* frame);
  // The frame is complete: its endpoint list, if it has one, leaves the payload.
  Status TakeEndpoints(Frame* frame);

  // Bytes [begin_, end_) of `buffer_` are received and not handed out; the rest of it is room.
  std::vector<uint8_t> buffer_;
  size_t begin_ = 0;
  size_t end_ = 0;
  // The frame whose payload goes into `large_payload_`, when `in_large_payload_`; `large_filled_` bytes
  // have come. Later bytes go into `buffer_` as usual.
  bool in_large_payload_ = false;
  FrameHeader large_header_;
  std::vector<uint8_t> large_payload_;
  size_t large_filled_ = 0;
  bool reserved_in_large_payload_ = false;
  std::vector<base::ScopedFD> fds_;
  size_t fds_offset_ = 0;
  std::string error_;
};

}  // namespace ipc
