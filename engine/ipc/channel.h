#pragma once

// One end of a stream socket between two processes, carrying frames (engine/ipc/frame.h) with their
// descriptors.
//
//   ipc::Channel channel(std::move(socket), &delegate);
//   channel.Start();              // reads on this sequence from now on
//   channel.Send(std::move(frame));
//
// Nothing blocks the sequence: writes are non-blocking, and what the socket does not take now waits in an
// outgoing queue, sent in order as the socket drains. Frames reach the delegate in arrival order, on the
// sequence that started the channel, those of one read in the task that read them; should the delegate run a
// nested loop for one of them, the rest, and what the socket brings meanwhile, reach it in that loop. Received
// descriptors are close-on-exec. The first error ends the channel
// for good: the delegate hears of it once, after every frame that arrived before it, and the channel reads and
// writes nothing more. The delegate may destroy the channel from any of its calls.
//
// ReadFrameBlocking is for a child's synchronous call: it blocks the thread until a frame arrives, still
// writing out the queue meanwhile, and hands the frame to the caller instead of the delegate.

#include <deque>
#include <memory>
#include <string>
#include <utility>

#include "engine/base/files/scoped_fd.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/task/fd_watcher.h"
#include "engine/base/task/run_loop.h"
#include "engine/ipc/frame.h"

namespace ipc {

class Channel : private base::RunLoop::NestingObserver {
 public:
  enum class Error { kPeerClosed, kBrokenFrame, kIo };

  class Delegate {
   public:
    virtual void OnFrameReceived(Frame frame) = 0;
    // `reason` says what was wrong for kBrokenFrame and kIo.
    virtual void OnChannelError(Error error, const std::string& reason) = 0;

   protected:
    virtual ~Delegate() = default;
  };

  // A close-on-exec socket pair for a new channel.
  static std::pair<base::ScopedFD, base::ScopedFD> CreateSocketPair();

  Channel(base::ScopedFD socket, Delegate* delegate);
  Channel(const Channel&) = delete;
  Channel& operator=(const Channel&) = delete;
  ~Channel() override;

  void Start();
  void Send(Frame frame);

  // For a socket that may be handed on (a message port): never reads beyond the frame being read, so that
  // what follows stays in the socket for its next owner. Before Start.
  void set_reads_whole_frames_only() { whole_frames_only_ = true; }
  // While paused nothing is read; frames wait in the socket, in order. After Start.
  void Pause();
  void Resume();
  bool paused() const { return paused_; }
  // Stops the channel and hands its socket over; what is queued for writing is written out first, blocking
  // (a port's queue is short: the peer reads it). Null once the channel broke.
  base::ScopedFD TakeSocket();

  // False when the channel ended before a frame came; the delegate then hears the error as usual, later.
  // Frames the read took beyond the one returned reach the delegate from a task posted now, in order.
  bool ReadFrameBlocking(Frame* frame);

  bool is_broken() const { return broken_; }
  size_t queued_bytes() const { return queued_bytes_; }

 private:
  struct Outgoing {
    uint8_t header[kFrameHeaderSize];
    std::vector<uint8_t> payload;
    std::vector<uint8_t> payload_tail;
    std::vector<uint8_t> endpoint_list;
    std::vector<base::ScopedFD> fds;
    size_t sent = 0;  // of header + payload + payload_tail + endpoint_list
    size_t size() const { return kFrameHeaderSize + payload.size() + payload_tail.size() + endpoint_list.size(); }
  };

  void OnReadable();
  void OnWritable();
  // Reads what the socket holds now into the frame reader: kData when the read filled the room it had (the
  // socket may hold more), kDrained when it took less.
  enum class ReadResult { kData, kDrained, kWouldBlock, kEnded };
  ReadResult ReadOnce();
  // Writes from the queue until the socket is full; false on a write error.
  bool Flush();
  void DeliverFrames();
  // The written frame's buffers go back to the thread's pool for the next message.
  void FinishFront();
  void Fail(Error error, std::string reason);
  void ReportError();
  // base::RunLoop::NestingObserver, while OnReadable delivers:
  void OnBeginNestedRunLoop() override;
  void StopObservingNesting();

  base::ScopedFD socket_;
  Delegate* const delegate_;
  FrameReader reader_;
  std::deque<Outgoing> queue_;
  size_t queued_bytes_ = 0;
  std::unique_ptr<base::FdWatcher> read_watch_;
  std::unique_ptr<base::FdWatcher> write_watch_;
  bool broken_ = false;
  bool whole_frames_only_ = false;
  bool paused_ = false;
  bool error_reported_ = false;
  bool observing_nesting_ = false;
  Error error_ = Error::kPeerClosed;
  std::string error_reason_;
  base::WeakPtrFactory<Channel> weak_factory_{this};
};

}  // namespace ipc
