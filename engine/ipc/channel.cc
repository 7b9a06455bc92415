#include "engine/ipc/channel.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

#include "engine/base/files/eintr_wrapper.h"
#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/memory/byte_buffer_pool.h"
#include "engine/base/task/task_runner.h"

namespace ipc {
namespace {

constexpr size_t kReadChunk = 256 * 1024;
// Reads per readiness callback, so that a peer that writes without pause cannot keep the sequence busy.
constexpr int kReadsPerWakeUp = 16;

}  // namespace

std::pair<base::ScopedFD, base::ScopedFD> Channel::CreateSocketPair() {
  int fds[2];
  CHECK(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0) << "socketpair: " << std::strerror(errno);
  return {base::ScopedFD(fds[0]), base::ScopedFD(fds[1])};
}

Channel::Channel(base::ScopedFD socket, Delegate* delegate) : socket_(std::move(socket)), delegate_(delegate) {
  CHECK(socket_.is_valid());
  CHECK(delegate_);
}

Channel::~Channel() { StopObservingNesting(); }

void Channel::Start() {
  CHECK(!read_watch_) << "a channel starts once";
  read_watch_ = base::FdWatcher::Watch(socket_.get(), base::FdWatcher::Mode::kReadable,
                                       base::BindRepeating(&Channel::OnReadable, base::Unretained(this)));
  if (!queue_.empty() && !write_watch_) {
    write_watch_ = base::FdWatcher::Watch(socket_.get(), base::FdWatcher::Mode::kWritable,
                                          base::BindRepeating(&Channel::OnWritable, base::Unretained(this)));
  }
}

void Channel::Send(Frame frame) {
  if (broken_) return;
  Outgoing out;
  if (!frame.endpoints.empty()) {
    frame.header.flags |= kFrameEndpoints;
    out.endpoint_list = EndpointListBytes(frame.endpoints);
  }
  const size_t payload_size = frame.payload.size() + frame.payload_tail.size() + out.endpoint_list.size();
  CHECK(payload_size <= kMaxFramePayload) << "a frame of " << payload_size << " bytes";
  CHECK(frame.fds.size() <= kMaxFrameFds);
  frame.header.payload_length = static_cast<uint32_t>(payload_size);
  frame.header.fd_count = static_cast<uint16_t>(frame.fds.size());
  frame.header.WriteTo(out.header);
  out.payload = std::move(frame.payload);
  out.payload_tail = std::move(frame.payload_tail);
  out.fds = std::move(frame.fds);
  queued_bytes_ += out.size();
  queue_.push_back(std::move(out));
  if (queue_.size() > 1) return;  // the writable watch is on its way
  if (!Flush()) return;
  if (!queue_.empty() && read_watch_ && !write_watch_) {
    write_watch_ = base::FdWatcher::Watch(socket_.get(), base::FdWatcher::Mode::kWritable,
                                          base::BindRepeating(&Channel::OnWritable, base::Unretained(this)));
  }
}

bool Channel::Flush() {
  while (!queue_.empty()) {
    Outgoing& out = queue_.front();
    // What is left of the parts, in order.
    iovec parts[4];
    int part_count = 0;
    size_t skip = out.sent;
    for (std::span<const uint8_t> part :
         {std::span<const uint8_t>(out.header, kFrameHeaderSize), std::span<const uint8_t>(out.payload),
          std::span<const uint8_t>(out.payload_tail), std::span<const uint8_t>(out.endpoint_list)}) {
      if (skip >= part.size()) {
        skip -= part.size();
        continue;
      }
      parts[part_count++] = {const_cast<uint8_t*>(part.data()) + skip, part.size() - skip};
      skip = 0;
    }
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = part_count;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxFrameFds)];
    // The descriptors go with the frame's first bytes, and only with them.
    if (out.sent == 0 && !out.fds.empty()) {
      message.msg_control = control;
      message.msg_controllen = CMSG_SPACE(sizeof(int) * out.fds.size());
      cmsghdr* header = CMSG_FIRSTHDR(&message);
      header->cmsg_level = SOL_SOCKET;
      header->cmsg_type = SCM_RIGHTS;
      header->cmsg_len = CMSG_LEN(sizeof(int) * out.fds.size());
      int* fds = reinterpret_cast<int*>(CMSG_DATA(header));
      for (size_t i = 0; i < out.fds.size(); ++i) fds[i] = out.fds[i].get();
    }
    const ssize_t written =
        base::RetryOnInterrupt([&] { return sendmsg(socket_.get(), &message, MSG_NOSIGNAL | MSG_DONTWAIT); });
    if (written < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return true;
      // The peer is gone or the socket broke; the read side reports it with what arrived before.
      const int error = errno;
      queue_.clear();
      queued_bytes_ = 0;
      write_watch_.reset();
      if (error != EPIPE && error != ECONNRESET) Fail(Error::kIo, std::string("write: ") + std::strerror(error));
      return false;
    }
    if (out.sent == 0) out.fds.clear();  // sent: the peer has its copies now
    out.sent += static_cast<size_t>(written);
    queued_bytes_ -= static_cast<size_t>(written);
    if (out.sent == out.size()) FinishFront();
  }
  return true;
}

void Channel::FinishFront() {
  Outgoing& out = queue_.front();
  base::ByteBufferPool::Recycle(std::move(out.payload));
  base::ByteBufferPool::Recycle(std::move(out.payload_tail));
  queue_.pop_front();
}

void Channel::OnWritable() {
  if (!Flush()) return;
  if (queue_.empty()) write_watch_.reset();
}

void Channel::Pause() {
  paused_ = true;
  read_watch_.reset();
}

void Channel::Resume() {
  if (!paused_) return;
  paused_ = false;
  if (broken_) return;
  read_watch_ = base::FdWatcher::Watch(socket_.get(), base::FdWatcher::Mode::kReadable,
                                       base::BindRepeating(&Channel::OnReadable, base::Unretained(this)));
  // A frame read whole before the pause is delivered now, ahead of anything the socket still holds.
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce(&Channel::DeliverFrames, weak_factory_.GetWeakPtr()));
}

base::ScopedFD Channel::TakeSocket() {
  read_watch_.reset();
  write_watch_.reset();
  weak_factory_.InvalidateWeakPtrs();
  if (broken_) return base::ScopedFD();
  while (!queue_.empty() && !broken_) {
    pollfd wait{socket_.get(), POLLOUT, 0};
    if (base::RetryOnInterrupt([&] { return poll(&wait, 1, -1); }) < 0) break;
    if (!Flush()) break;
  }
  broken_ = true;  // this object is done with the socket
  error_reported_ = true;
  return std::move(socket_);
}

Channel::ReadResult Channel::ReadOnce() {
  // A socket that may be handed on is read frame by frame: nothing of the next frame is taken.
  const std::span<uint8_t> room =
      reader_.ReserveForRead(whole_frames_only_ ? reader_.BytesToCompleteFrame() : kReadChunk);
  iovec part{room.data(), room.size()};
  msghdr message{};
  message.msg_iov = &part;
  message.msg_iovlen = 1;
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMaxFrameFds)];
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  const ssize_t got =
      base::RetryOnInterrupt([&] { return recvmsg(socket_.get(), &message, MSG_CMSG_CLOEXEC | MSG_DONTWAIT); });
  if (got < 0) {
    if (errno == EAGAIN || errno == EWOULDBLOCK) return ReadResult::kWouldBlock;
    if (errno == ECONNRESET) {
      Fail(Error::kPeerClosed, "");
    } else {
      Fail(Error::kIo, std::string("read: ") + std::strerror(errno));
    }
    return ReadResult::kEnded;
  }
  // Take the descriptors first, so that they are closed with the reader even when the read is refused.
  for (cmsghdr* header = CMSG_FIRSTHDR(&message); header; header = CMSG_NXTHDR(&message, header)) {
    if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
    const size_t count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    const int* fds = reinterpret_cast<const int*>(CMSG_DATA(header));
    for (size_t i = 0; i < count; ++i) reader_.AddFd(base::ScopedFD(fds[i]));
  }
  if (message.msg_flags & MSG_CTRUNC) {
    Fail(Error::kBrokenFrame, "truncated control message");
    return ReadResult::kEnded;
  }
  if (got == 0) {
    Fail(Error::kPeerClosed, "");
    return ReadResult::kEnded;
  }
  reader_.CommitRead(static_cast<size_t>(got));
  return static_cast<size_t>(got) < room.size() ? ReadResult::kDrained : ReadResult::kData;
}

void Channel::OnReadable() {
  base::WeakPtr<Channel> alive = weak_factory_.GetWeakPtr();
  if (!observing_nesting_) {
    observing_nesting_ = true;
    base::RunLoop::AddNestingObserverOnCurrentThread(this);
  }
  for (int i = 0; i < kReadsPerWakeUp && !broken_ && !paused_; ++i) {
    const ReadResult result = ReadOnce();
    // Frames complete before an end are delivered before it.
    DeliverFrames();
    if (!alive) return;
    // A read that took less than it could emptied the socket: asking again would only find it empty. What
    // comes later makes the watch fire again.
    if (result != ReadResult::kData) break;
  }
  StopObservingNesting();
  if (broken_) ReportError();
}

void Channel::OnBeginNestedRunLoop() {
  StopObservingNesting();
  if (broken_ || paused_ || !read_watch_) return;
  // The watch whose callback runs now fires again only after it returns, and the frames read with the one
  // being delivered wait in the reader: a fresh watch and a posted delivery give both to the nested loop.
  read_watch_ = base::FdWatcher::Watch(socket_.get(), base::FdWatcher::Mode::kReadable,
                                       base::BindRepeating(&Channel::OnReadable, base::Unretained(this)));
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce(&Channel::DeliverFrames, weak_factory_.GetWeakPtr()));
}

void Channel::StopObservingNesting() {
  if (!observing_nesting_) return;
  observing_nesting_ = false;
  base::RunLoop::RemoveNestingObserverOnCurrentThread(this);
}

void Channel::DeliverFrames() {
  base::WeakPtr<Channel> alive = weak_factory_.GetWeakPtr();
  while (alive && !error_reported_ && !paused_) {
    Frame frame;
    const FrameReader::Status status = reader_.Next(&frame);
    if (status == FrameReader::Status::kNeedMore) return;
    if (status == FrameReader::Status::kBroken) {
      Fail(Error::kBrokenFrame, reader_.error());
      return;
    }
    delegate_->OnFrameReceived(std::move(frame));
  }
}

void Channel::Fail(Error error, std::string reason) {
  if (broken_) return;
  broken_ = true;
  error_ = error;
  error_reason_ = std::move(reason);
  queue_.clear();
  queued_bytes_ = 0;
  write_watch_.reset();
}

void Channel::ReportError() {
  if (error_reported_) return;
  error_reported_ = true;
  read_watch_.reset();
  delegate_->OnChannelError(error_, error_reason_);
}

bool Channel::ReadFrameBlocking(Frame* frame) {
  while (true) {
    if (!broken_) {
      const FrameReader::Status status = reader_.Next(frame);
      if (status == FrameReader::Status::kFrame) {
        // The read may have taken later frames with this one: they must not wait for the socket to become
        // readable again, which it may never do.
        if (read_watch_) {
          base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
              base::BindOnce(&Channel::DeliverFrames, weak_factory_.GetWeakPtr()));
        }
        return true;
      }
      if (status == FrameReader::Status::kBroken) Fail(Error::kBrokenFrame, reader_.error());
    }
    if (broken_) {
      // Told later, from the sequence, as every error is.
      if (read_watch_) {
        base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
            base::BindOnce(&Channel::ReportError, weak_factory_.GetWeakPtr()));
      }
      return false;
    }
    pollfd wait{socket_.get(), static_cast<short>(POLLIN | (queue_.empty() ? 0 : POLLOUT)), 0};
    if (base::RetryOnInterrupt([&] { return poll(&wait, 1, -1); }) < 0) {
      Fail(Error::kIo, std::string("poll: ") + std::strerror(errno));
      continue;
    }
    if (wait.revents & POLLOUT) Flush();
    if (wait.revents & (POLLIN | POLLHUP | POLLERR)) ReadOnce();
  }
}

}  // namespace ipc
