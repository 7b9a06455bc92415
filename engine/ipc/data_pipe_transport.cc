/*
 * Carries data-pipe ends across a process boundary by pairing each with a stream socket and a pump
 * on the calling sequence. ConsumerToSocket drains a local consumer into the socket, and
 * SocketToProducer fills a local producer from it. The Send functions make a socket pair, keep the
 * near end for a pump and return the far end; the Receive functions make a fresh data pipe and
 * join its other end to the socket they got. Both pumps hold at most one chunk in memory, so a
 * slow reader on one side holds back the writer on the other.
 */
#include "engine/ipc/data_pipe_transport.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "engine/base/files/eintr_wrapper.h"
#include "engine/base/functional/bind.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/task/fd_watcher.h"
#include "engine/ipc/channel.h"

namespace ipc {
namespace {

// The most a pump takes in one read, and so the most it holds that the other side has not accepted
// yet.
constexpr size_t kChunk = 64 * 1024;

// Moves bytes from a local consumer into a socket. Owns itself.
class ConsumerToSocket {
 public:
  // The raw pointer is not kept anywhere: the pump frees itself in Finish(). Its callbacks hold
  // weak pointers, so a notice that comes after that runs nothing.
  static void Start(DataPipeConsumerHandle consumer, base::ScopedFD socket) {
    auto* pump = new ConsumerToSocket(std::move(consumer), std::move(socket));
    pump->consumer_.SetReadableCallback(base::BindRepeating(&ConsumerToSocket::Pump, pump->weak_factory_.GetWeakPtr()));
    // The far end only reads: the socket turns readable when that end is closed (its frame was dropped, or
    // its consumer went), and the local producer then hears at once that no one reads, not at its next write.
    pump->far_end_watch_ = base::FdWatcher::Watch(
        pump->socket_.get(), base::FdWatcher::Mode::kReadable,
        base::BindRepeating(&ConsumerToSocket::OnFarEndReadable, pump->weak_factory_.GetWeakPtr()));
  }

 private:
  ConsumerToSocket(DataPipeConsumerHandle consumer, base::ScopedFD socket)
      : consumer_(std::move(consumer)), socket_(std::move(socket)) {}

  // Bytes [offset_, pending_.size()) are read but not yet sent, and a new read happens just when
  // that range is empty. With 100 bytes read and 60 accepted by send(), offset_ becomes 60, the
  // loop sends the last 40 from there, and then offset_ == 100 leads to the next read.
  void Pump() {
    while (true) {
      if (offset_ == pending_.size()) {
        pending_.resize(kChunk);
        size_t read = 0;
        const Result result = consumer_.ReadData(pending_, &read);
        if (result == Result::kShouldWait) {
          // The buffer was grown to a full chunk for the read. Left so, with offset_ behind its
          // size, the next call would send those unfilled bytes as data.
          pending_.clear();
          offset_ = 0;
          return;
        }
        if (result != Result::kOk) return Finish();  // the stream ended: the far side sees the socket close
        // A read may fill less than the chunk; the size must be what really came, since it marks
        // where sending stops.
        pending_.resize(read);
        offset_ = 0;
      }
      // MSG_NOSIGNAL turns a closed peer into an EPIPE result instead of a SIGPIPE that could end
      // the process, and MSG_DONTWAIT keeps a full socket from blocking the sequence.
      const ssize_t written = base::RetryOnInterrupt([&] {
        return send(socket_.get(), pending_.data() + offset_, pending_.size() - offset_, MSG_NOSIGNAL | MSG_DONTWAIT);
      });
      if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        // While the socket is full, pipe notices would just run into the same refusal. Unread
        // bytes stay in the pipe, which in turn holds back its producer.
        consumer_.SetReadableCallback({});
        watch_ = base::FdWatcher::Watch(socket_.get(), base::FdWatcher::Mode::kWritable,
                                        base::BindRepeating(&ConsumerToSocket::OnWritable, weak_factory_.GetWeakPtr()));
        return;
      }
      if (written < 0) return Finish();  // the far side is gone
      offset_ += static_cast<size_t>(written);
    }
  }

  void OnWritable() {
    watch_.reset();
    consumer_.SetReadableCallback(base::BindRepeating(&ConsumerToSocket::Pump, weak_factory_.GetWeakPtr()));
  }

  // recv() gives 0 once the peer has closed, and that or a real error ends the pump, along with
  // bytes still pending. Bytes that do arrive are thrown away, and a wakeup with nothing to read
  // is ignored.
  void OnFarEndReadable() {
    uint8_t ignored[256];
    const ssize_t got =
        base::RetryOnInterrupt([&] { return recv(socket_.get(), ignored, sizeof ignored, MSG_DONTWAIT); });
    if (got > 0 || (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) return;
    Finish();
  }

  // Destroys the consumer end and the socket with the pump. Callers must return at once, as no
  // member may be touched afterwards.
  void Finish() { delete this; }

  DataPipeConsumerHandle consumer_;
  base::ScopedFD socket_;
  std::vector<uint8_t> pending_;
  size_t offset_ = 0;
  std::unique_ptr<base::FdWatcher> watch_;
  std::unique_ptr<base::FdWatcher> far_end_watch_;
  // Declared last so that it is destroyed first: weak pointers are dead before the watchers and
  // handles go.
  base::WeakPtrFactory<ConsumerToSocket> weak_factory_{this};
};

// Moves bytes from a socket into a local producer. Owns itself.
class SocketToProducer {
 public:
  static void Start(base::ScopedFD socket, DataPipeProducerHandle producer) {
    auto* pump = new SocketToProducer(std::move(socket), std::move(producer));
    pump->WatchSocket();
  }

 private:
  SocketToProducer(base::ScopedFD socket, DataPipeProducerHandle producer)
      : socket_(std::move(socket)), producer_(std::move(producer)) {}

  // Makes the socket the pump's one source of wakeups. The writable callback goes, since room in
  // the pipe is of no use until there are bytes to put in it.
  void WatchSocket() {
    producer_.SetWritableCallback({});
    watch_ = base::FdWatcher::Watch(socket_.get(), base::FdWatcher::Mode::kReadable,
                                    base::BindRepeating(&SocketToProducer::Pump, weak_factory_.GetWeakPtr()));
  }

  // Runs from the socket watch or from the pipe's writable callback. Either way it first delivers
  // what is left in pending_ from offset_ on, and reads the socket again when nothing is left.
  void Pump() {
    while (true) {
      if (offset_ == pending_.size()) {
        pending_.resize(kChunk);
        const ssize_t got =
            base::RetryOnInterrupt([&] { return recv(socket_.get(), pending_.data(), pending_.size(), MSG_DONTWAIT); });
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
          pending_.clear();
          offset_ = 0;
          // No watch means this call came from the writable callback after a stall. The backlog is
          // now delivered and the socket is empty, so the pump goes back to waiting for the
          // socket.
          if (!watch_) WatchSocket();
          return;
        }
        if (got <= 0) return Finish();  // the far side's end: the producer closes, the consumer sees the end
        pending_.resize(static_cast<size_t>(got));
        offset_ = 0;
      }
      size_t written = 0;
      const Result result = producer_.WriteData(std::span<const uint8_t>(pending_).subspan(offset_), &written);
      if (result == Result::kShouldWait) {
        // The local consumer is slow: stop reading the socket until there is room.
        watch_.reset();
        // The undelivered rest stays in pending_, and Pump resumes at offset_. Bytes not taken
        // from the socket fill its buffer until the far side's sends are refused too.
        producer_.SetWritableCallback(base::BindRepeating(&SocketToProducer::Pump, weak_factory_.GetWeakPtr()));
        return;
      }
      if (result != Result::kOk) return Finish();  // the local consumer is gone
      offset_ += written;
    }
  }

  void Finish() { delete this; }

  base::ScopedFD socket_;
  DataPipeProducerHandle producer_;
  std::vector<uint8_t> pending_;
  size_t offset_ = 0;
  // Null while the pump waits for room in the local pipe.
  std::unique_ptr<base::FdWatcher> watch_;
  base::WeakPtrFactory<SocketToProducer> weak_factory_{this};
};

}  // namespace

base::ScopedFD SendConsumerOverSocket(DataPipeConsumerHandle consumer) {
  auto [near, far] = Channel::CreateSocketPair();
  ConsumerToSocket::Start(std::move(consumer), std::move(near));
  // A structured binding is not moved implicitly on return, so the move must be spelled out.
  return std::move(far);
}

DataPipeConsumerHandle ReceiveConsumerFromSocket(base::ScopedFD socket) {
  DataPipeProducerHandle producer;
  DataPipeConsumerHandle consumer;
  // Failure to create the local pipe ends the process; there is no error path to the caller.
  CHECK(CreateDataPipe(nullptr, producer, consumer) == Result::kOk);
  SocketToProducer::Start(std::move(socket), std::move(producer));
  return consumer;
}

base::ScopedFD SendProducerOverSocket(DataPipeProducerHandle producer) {
  auto [near, far] = Channel::CreateSocketPair();
  SocketToProducer::Start(std::move(near), std::move(producer));
  return std::move(far);
}

// The caller writes into the new pipe, and the pump takes the bytes out at its consumer end and
// sends them on.
DataPipeProducerHandle ReceiveProducerFromSocket(base::ScopedFD socket) {
  DataPipeProducerHandle producer;
  DataPipeConsumerHandle consumer;
  CHECK(CreateDataPipe(nullptr, producer, consumer) == Result::kOk);
  ConsumerToSocket::Start(std::move(consumer), std::move(socket));
  return producer;
}

}  // namespace ipc
