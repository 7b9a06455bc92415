/*
 * Encodes frame headers and endpoint lists, and cuts received bytes back into frames. A caller
 * repeats ReserveForRead, a read and CommitRead, hands over descriptors with AddFd, and calls Next
 * until it stops giving kFrame. Small frames gather in buffer_ and are copied out; Next moves an
 * unfinished large one to large_payload_, where later reservations then point. Descriptors queue
 * apart from the bytes and are matched to frames by the count in each header. A breach of the
 * format goes through Break, after which Next gives nothing but kBroken.
 */
#include "engine/ipc/frame.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "engine/base/logging.h"
#include "engine/base/memory/byte_buffer_pool.h"

namespace ipc {
namespace {

// Payloads from this size on are read into a buffer of their own.
constexpr size_t kLargePayload = base::ByteBufferPool::kMinPooledCapacity;
// A large payload's first buffer when none is kept for it: enough for a socket's worth.
constexpr size_t kFirstLargePayloadRoom = 256 * 1024;
// The most one read puts into the reader's own buffer.
constexpr size_t kMaxSmallRead = 256 * 1024;

// Uses memcpy because the target need not be aligned for T. The caller guarantees the room.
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

// Moves the endpoint list that ends a received payload into `frame->endpoints`; false when there is none that
// fits.
bool TakeEndpointList(Frame* frame) {
  std::vector<uint8_t>& payload = frame->payload;
  if (payload.size() < sizeof(uint32_t)) return false;
  // The count is the last word, so parsing runs backwards. A 20-byte payload whose last word is 2
  // has room for 4 ids; the list starts at 20 - 4 * 3 = 8, and 8 bytes of payload remain.
  const size_t count = Get<uint32_t>(payload.data(), payload.size() - sizeof(uint32_t));
  const size_t room = (payload.size() - sizeof(uint32_t)) / sizeof(uint32_t);
  // Checked before the subtraction below, which a count larger than the payload would make wrap
  // around.
  if (count == 0 || count > room) return false;
  const size_t start = payload.size() - sizeof(uint32_t) * (count + 1);
  frame->endpoints.resize(count);
  std::memcpy(frame->endpoints.data(), payload.data() + start, sizeof(uint32_t) * count);
  payload.resize(start);
  return true;
}

}  // namespace

// Ids first, count last: {7, 9} becomes the three words 7, 9, 2, or 12 bytes. TakeEndpointList
// undoes this.
std::vector<uint8_t> EndpointListBytes(std::span<const uint32_t> endpoints) {
  CHECK(!endpoints.empty());
  std::vector<uint8_t> bytes(sizeof(uint32_t) * (endpoints.size() + 1));
  std::memcpy(bytes.data(), endpoints.data(), sizeof(uint32_t) * endpoints.size());
  Put(bytes.data(), sizeof(uint32_t) * endpoints.size(), static_cast<uint32_t>(endpoints.size()));
  return bytes;
}

// `out` needs kFrameHeaderSize bytes. Fields are placed one by one because the struct's own layout
// has padding; the offsets must match ReadFrom.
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

FrameReader::FrameReader() = default;

FrameReader::~FrameReader() { base::ByteBufferPool::Recycle(std::move(large_payload_)); }

std::span<uint8_t> FrameReader::ReserveForRead(size_t wanted) {
  // A request for 0 still gets a byte of room, so the result is not empty.
  wanted = std::max<size_t>(wanted, 1);
  if (in_large_payload_ && large_filled_ < large_header_.payload_length) {
    const size_t length = large_header_.payload_length;
    if (large_filled_ == large_payload_.capacity()) {
      // Full, and more is coming: twice the room, or the whole payload when a kept buffer holds it.
      std::vector<uint8_t> larger =
          base::ByteBufferPool::Take(length, std::min<size_t>(length, 2 * large_payload_.capacity()));
      // The pool's buffer may come back with a smaller size than the bytes to be copied into it.
      if (larger.size() < large_filled_) larger.resize(large_filled_);
      std::memcpy(larger.data(), large_payload_.data(), large_filled_);
      base::ByteBufferPool::Recycle(std::exchange(large_payload_, std::move(larger)));
    }
    // Stopping at the payload's end keeps the next frame's header out of this buffer. Stopping at
    // the capacity means the resize below does not reallocate; growth is left to the step above,
    // on a later call.
    const size_t room = std::min({wanted, length - large_filled_, large_payload_.capacity() - large_filled_});
    if (large_payload_.size() < large_filled_ + room) large_payload_.resize(large_filled_ + room);
    reserved_in_large_payload_ = true;
    return {large_payload_.data() + large_filled_, room};
  }
  reserved_in_large_payload_ = false;
  wanted = std::min(wanted, kMaxSmallRead);
  // Nothing is waiting, so the whole buffer is room again and no bytes need moving.
  if (begin_ == end_) begin_ = end_ = 0;
  if (buffer_.size() - end_ < wanted) {
    // Moving the waiting bytes to the front is tried before growing, so space left by frames
    // already handed out is used first.
    if (begin_ > 0) {
      std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
      end_ -= begin_;
      begin_ = 0;
    }
    if (buffer_.size() - end_ < wanted) buffer_.resize(end_ + wanted);
  }
  return {buffer_.data() + end_, wanted};
}

void FrameReader::CommitRead(size_t size) {
  // Break has emptied the buffers, so a reservation made before it no longer has room to account
  // for.
  if (!error_.empty()) return;
  if (reserved_in_large_payload_) {
    DCHECK(large_filled_ + size <= large_payload_.size());
    large_filled_ += size;
  } else {
    DCHECK(end_ + size <= buffer_.size());
    end_ += size;
  }
}

// Loops because one reservation may be smaller than the data, for instance at the end of a large
// payload; the rest then goes into buffer_.
void FrameReader::AddBytes(const uint8_t* data, size_t size) {
  while (size > 0 && error_.empty()) {
    const std::span<uint8_t> room = ReserveForRead(size);
    const size_t taken = std::min(room.size(), size);
    std::memcpy(room.data(), data, taken);
    CommitRead(taken);
    data += taken;
    size -= taken;
  }
}

size_t FrameReader::buffered() const {
  return end_ - begin_ + (in_large_payload_ ? kFrameHeaderSize + large_filled_ : 0);
}

// With 10 bytes waiting, 16 complete the header. With 30 waiting and a payload of 100 announced,
// the total is 126 and 96 are missing. The announced length is capped here because Next has not
// necessarily checked it yet.
size_t FrameReader::BytesToCompleteFrame() const {
  if (in_large_payload_) return large_header_.payload_length - large_filled_;
  const size_t have = end_ - begin_;
  if (have < kFrameHeaderSize) return kFrameHeaderSize - have;
  const FrameHeader header = FrameHeader::ReadFrom(buffer_.data() + begin_);
  const size_t total = kFrameHeaderSize + std::min<size_t>(header.payload_length, kMaxFramePayload);
  return total > have ? total - have : 0;
}

// A non-empty error_ is what marks the reader broken, so `reason` must not be empty. Everything
// held is let go, including descriptors not handed out.
FrameReader::Status FrameReader::Break(std::string reason) {
  error_ = std::move(reason);
  buffer_.clear();
  begin_ = end_ = 0;
  in_large_payload_ = false;
  base::ByteBufferPool::Recycle(std::move(large_payload_));
  large_payload_ = {};
  large_filled_ = 0;
  fds_.clear();
  fds_offset_ = 0;
  return Status::kBroken;
}

void FrameReader::StartLargePayload(const FrameHeader& header) {
  const size_t length = header.payload_length;
  // Payload bytes that came along with the header. Next calls this after seeing a whole header, so
  // the subtraction cannot wrap.
  const size_t partial = end_ - begin_ - kFrameHeaderSize;
  large_payload_ = base::ByteBufferPool::Take(length, std::max(partial, std::min(length, kFirstLargePayloadRoom)));
  if (large_payload_.size() < partial) large_payload_.resize(partial);
  std::memcpy(large_payload_.data(), buffer_.data() + begin_ + kFrameHeaderSize, partial);
  large_filled_ = partial;
  large_header_ = header;
  in_large_payload_ = true;
  // The frame is not complete, so nothing after it has come yet.
  begin_ = end_ = 0;
}

// Next has checked that `count` descriptors are there. Taken ones are skipped by fds_offset_
// instead of erased, and the vector is cleared once all are gone.
void FrameReader::TakeFds(uint16_t count, Frame* frame) {
  frame->fds.clear();
  for (uint16_t i = 0; i < count; ++i) frame->fds.push_back(std::move(fds_[fds_offset_++]));
  if (fds_offset_ == fds_.size()) {
    fds_.clear();
    fds_offset_ = 0;
  }
}

FrameReader::Status FrameReader::Next(Frame* frame) {
  if (!error_.empty()) return Status::kBroken;
  const size_t available_fds = fds_.size() - fds_offset_;
  // A large frame goes first: bytes in buffer_ came after it, and handing them out earlier would
  // break the order.
  if (in_large_payload_) {
    const FrameHeader& header = large_header_;
    if (large_filled_ < header.payload_length) {
      if (available_fds > header.fd_count) return Break("more descriptors than announced");
      return Status::kNeedMore;
    }
    // Extra descriptors are allowed now that the payload is complete, as they may belong to a
    // frame that follows.
    if (available_fds < header.fd_count) return Break("fewer descriptors than announced");
    frame->header = header;
    frame->payload = std::move(large_payload_);
    // Cuts off whatever size the buffer has beyond the payload.
    frame->payload.resize(header.payload_length);
    large_payload_ = {};
    large_filled_ = 0;
    in_large_payload_ = false;
    TakeFds(header.fd_count, frame);
    return TakeEndpoints(frame);
  }
  const size_t have = end_ - begin_;
  if (have < kFrameHeaderSize) {
    // Descriptors come with a frame's first bytes; with no frame begun there is nothing they can belong to.
    if (have == 0 && available_fds > 0) return Break("descriptors without a frame");
    if (available_fds > kMaxFrameFds) return Break("more descriptors than announced");
    return Status::kNeedMore;
  }
  const FrameHeader header = FrameHeader::ReadFrom(buffer_.data() + begin_);
  // The announced values are checked before anything is stored or waited for on their account.
  if (header.payload_length > kMaxFramePayload) return Break("frame over the size limit");
  if (header.fd_count > kMaxFrameFds) return Break("too many descriptors announced");
  if ((header.flags & ~kKnownFrameFlags) != 0) return Break("unknown frame flags");
  if (have - kFrameHeaderSize < header.payload_length) {
    // Until the frame is complete, every descriptor that has come is this frame's.
    if (available_fds > header.fd_count) return Break("more descriptors than announced");
    // The switch to a separate buffer happens here, so it takes effect if Next runs between reads.
    // A payload that is already whole in buffer_ is copied out below, whatever its size.
    if (header.payload_length >= kLargePayload) StartLargePayload(header);
    return Status::kNeedMore;
  }
  if (available_fds < header.fd_count) return Break("fewer descriptors than announced");

  frame->header = header;
  const uint8_t* payload = buffer_.data() + begin_ + kFrameHeaderSize;
  frame->payload.assign(payload, payload + header.payload_length);
  // Just moves the start; ReserveForRead reclaims the space later.
  begin_ += kFrameHeaderSize + header.payload_length;
  TakeFds(header.fd_count, frame);
  return TakeEndpoints(frame);
}

// The last step for both small and large frames. On a malformed list `frame` is already filled, so
// its contents count only when kFrame is returned.
FrameReader::Status FrameReader::TakeEndpoints(Frame* frame) {
  frame->endpoints.clear();
  if ((frame->header.flags & kFrameEndpoints) == 0) return Status::kFrame;
  if (!TakeEndpointList(frame)) return Break("a malformed endpoint list");
  return Status::kFrame;
}

}  // namespace ipc
