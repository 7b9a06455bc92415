/*
 * Lets libcurl run transfers without a loop of its own. Curl reports through OnSocket and OnTimer
 * what it waits for, and these keep descriptor watchers and one delayed task in step. When a
 * watcher or the task fires, Act tells curl, then passes finished transfers to their owners.
 */
#include "engine/net/curl_multi.h"

#include <mutex>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/time.h"

namespace net {

// static
void CurlMulti::InitializeGlobally() {
  static std::once_flag once;
  std::call_once(once, [] { CHECK_EQ(curl_global_init(CURL_GLOBAL_DEFAULT), CURLE_OK) << "libcurl did not start"; });
}

// The comma operator runs the global start before the handle is made, inside the initializer of a
// const member.
CurlMulti::CurlMulti() : multi_((InitializeGlobally(), curl_multi_init())) {
  CHECK(multi_) << "libcurl made no multi handle";
  curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlMulti::OnSocket);
  curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
  curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlMulti::OnTimer);
  curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
}

CurlMulti::~CurlMulti() {
  CHECK_EQ(transfer_count_, 0) << "a transfer outlived the network thread's curl";
  timeout_.Cancel();
  // Closing kept connections can still call OnSocket, so sockets_ has to be usable until this
  // returns.
  curl_multi_cleanup(multi_);
  sockets_.clear();
}

void CurlMulti::Add(CURL* easy, Transfer* transfer) {
  // HandOutFinished gets the owner back from this pointer, so the transfer must live until Remove.
  curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer);
  CHECK_EQ(curl_multi_add_handle(multi_, easy), CURLM_OK);
  ++transfer_count_;
}

void CurlMulti::Remove(CURL* easy) {
  CHECK_EQ(curl_multi_remove_handle(multi_, easy), CURLM_OK);
  --transfer_count_;
}

// Acts at once, so OnTransferDone may run before this returns.
void CurlMulti::Poke() { Act(CURL_SOCKET_TIMEOUT, 0); }

int CurlMulti::OnSocket(CURL*, curl_socket_t socket, int what, void* multi, void*) {
  static_cast<CurlMulti*>(multi)->WatchSocket(socket, what);
  return 0;
}

int CurlMulti::OnTimer(CURLM*, long timeout_ms, void* multi) {
  auto* self = static_cast<CurlMulti*>(multi);
  self->timeout_.Cancel();
  // Curl passes -1 to drop its timer; the old task is cancelled above in either case.
  if (timeout_ms < 0) return 0;
  // Never from inside curl: the timer may be due at once, and curl is in the middle of a call.
  self->timeout_.Reset(base::BindOnce(&CurlMulti::Act, base::Unretained(self), CURL_SOCKET_TIMEOUT, 0));
  base::SingleThreadTaskRunner::CurrentDefaultHandle::Get()->PostDelayedTask(
      self->timeout_.callback(), base::TimeDelta::FromMilliseconds(timeout_ms));
  return 0;
}

void CurlMulti::WatchSocket(curl_socket_t socket, int what) {
  if (what == CURL_POLL_REMOVE) {
    sockets_.erase(socket);
    return;
  }
  SocketWatch& watch = sockets_[socket];
  const bool readable = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
  const bool writable = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
  // An existing watcher is kept: going from CURL_POLL_IN to CURL_POLL_INOUT adds only the writable
  // one, and going on to CURL_POLL_OUT drops the readable one.
  if (readable && !watch.readable) {
    watch.readable =
        base::FdWatcher::Watch(socket, base::FdWatcher::Mode::kReadable,
                               base::BindRepeating(&CurlMulti::Act, base::Unretained(this), socket, CURL_CSELECT_IN));
  } else if (!readable) {
    watch.readable.reset();
  }
  if (writable && !watch.writable) {
    watch.writable =
        base::FdWatcher::Watch(socket, base::FdWatcher::Mode::kWritable,
                               base::BindRepeating(&CurlMulti::Act, base::Unretained(this), socket, CURL_CSELECT_OUT));
  } else if (!writable) {
    watch.writable.reset();
  }
}

void CurlMulti::Act(curl_socket_t socket, int events) {
  int running = 0;
  curl_multi_socket_action(multi_, socket, events, &running);
  // One action can finish several transfers, also ones on other sockets, so the whole message
  // queue is drained each time.
  HandOutFinished();
}

void CurlMulti::HandOutFinished() {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    Transfer* transfer = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
    // The owner may remove (and clean up) the handle, and add others: `message` is not read after this.
    transfer->OnTransferDone(message->data.result);
  }
}

}  // namespace net
