#include "engine/ipc/frame.h"

#include <algorithm>
#include <cstring>

namespace ipc {
namespace {

template <typename T>
void Put(uint8_t* out, size_t offset, T value) {
  std::memcpy(out + offset, &value, sizeof value);
}

template <typename T>
T Get(const uint8_t* in, size_t offset) {
  T value;
  std::memcpy(&value, in + offset, sizeof value);
  return value;
}

}  // namespace

void FrameHeader::WriteTo(uint8_t* out) const {
  Put(out, 0, payload_length);
  Put(out, 4, endpoint);
  Put(out, 8, ordinal);
  Put(out, 12, flags);
  Put(out, 16, request_id);
  Put(out, 24, fd_count);
}

FrameHeader FrameHeader::ReadFrom(const uint8_t* in) {
  FrameHeader header;
  header.payload_length = Get<uint32_t>(in, 0);
  header.endpoint = Get<uint32_t>(in, 4);
  header.ordinal = Get<uint32_t>(in, 8);
  header.flags = Get<uint32_t>(in, 12);
  header.request_id = Get<uint64_t>(in, 16);
  header.fd_count = Get<uint16_t>(in, 24);
  return header;
}

void FrameReader::AddBytes(const uint8_t* data, size_t size) {
  if (!error_.empty()) return;
  // Drop what was handed out before growing, so the buffer holds about one frame.
  if (offset_ > 0 && offset_ == buffer_.size()) {
    buffer_.clear();
    offset_ = 0;
  } else if (offset_ > (1u << 20) && offset_ > buffer_.size() / 2) {
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<ptrdiff_t>(offset_));
    offset_ = 0;
  }
  buffer_.insert(buffer_.end(), data, data + size);
}

size_t FrameReader::BytesToCompleteFrame() const {
  if (buffered() < kFrameHeaderSize) return kFrameHeaderSize - buffered();
  const FrameHeader header = FrameHeader::ReadFrom(buffer_.data() + offset_);
  const size_t total = kFrameHeaderSize + std::min<size_t>(header.payload_length, kMaxFramePayload);
  return total > buffered() ? total - buffered() : 0;
}

FrameReader::Status FrameReader::Break(std::string reason) {
  error_ = std::move(reason);
  buffer_.clear();
  offset_ = 0;
  fds_.clear();
  fds_offset_ = 0;
  return Status::kBroken;
}

FrameReader::Status FrameReader::Next(Frame* frame) {
  if (!error_.empty()) return Status::kBroken;
  const size_t available_fds = fds_.size() - fds_offset_;
  if (buffered() < kFrameHeaderSize) {
    // Descriptors come with a frame's first bytes; with no frame begun there is nothing they can belong to.
    if (buffered() == 0 && available_fds > 0) return Break("descriptors without a frame");
    if (available_fds > kMaxFrameFds) return Break("more descriptors than announced");
    return Status::kNeedMore;
  }
  const FrameHeader header = FrameHeader::ReadFrom(buffer_.data() + offset_);
  if (header.payload_length > kMaxFramePayload) return Break("frame over the size limit");
  if (header.fd_count > kMaxFrameFds) return Break("too many descriptors announced");
  if ((header.flags & ~kKnownFrameFlags) != 0) return Break("unknown frame flags");
  if (buffered() - kFrameHeaderSize < header.payload_length) {
    // Until the frame is complete, every descriptor that has come is this frame's. Nothing is reserved for
    // the announced length: the buffer grows with what really comes.
    if (available_fds > header.fd_count) return Break("more descriptors than announced");
    return Status::kNeedMore;
  }
  if (available_fds < header.fd_count) return Break("fewer descriptors than announced");

  frame->header = header;
  const uint8_t* payload = buffer_.data() + offset_ + kFrameHeaderSize;
  frame->payload.assign(payload, payload + header.payload_length);
  offset_ += kFrameHeaderSize + header.payload_length;
  frame->fds.clear();
  for (uint16_t i = 0; i < header.fd_count; ++i) frame->fds.push_back(std::move(fds_[fds_offset_++]));
  if (fds_offset_ == fds_.size()) {
    fds_.clear();
    fds_offset_ = 0;
  }
  return Status::kFrame;
}

}  // namespace ipc
