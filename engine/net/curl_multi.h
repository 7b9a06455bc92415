#pragma once

// libcurl's multi interface driven by the calling thread's task loop: each socket curl wants watched gets a
// base::FdWatcher, curl's timeout a delayed task, and every finished transfer is handed to its owner. The
// network thread (network_thread.h) has one; its loaders add their transfers to it.
//
//   multi.Add(easy, this);          // `this` is a CurlMulti::Transfer; curl starts it from the task loop
//   ...                             // OnTransferDone(result) once curl is done with it
//   multi.Remove(easy);             // before the easy handle is cleaned up, done or not
//
// One thread, which needs a task runner that can watch descriptors.

#include <curl/curl.h>

#include <map>
#include <memory>

#include "engine/base/functional/cancelable_callback.h"
#include "engine/base/task/fd_watcher.h"

namespace net {

class CurlMulti {
 public:
  // libcurl's process-wide start (and OpenSSL's under it), once. The thread that first needs the network
  // calls it before the network thread starts, so that it never runs beside the process's own end, which
  // takes OpenSSL down.
  static void InitializeGlobally();

  class Transfer {
   public:
    // Called once, after curl finished the transfer; the transfer is still added (Remove it).
    virtual void OnTransferDone(CURLcode result) = 0;

   protected:
    virtual ~Transfer() = default;
  };

  CurlMulti();
  CurlMulti(const CurlMulti&) = delete;
  CurlMulti& operator=(const CurlMulti&) = delete;
  // Every transfer must have been removed.
  ~CurlMulti();

  void Add(CURL* easy, Transfer* transfer);
  void Remove(CURL* easy);
  // Lets curl act on a transfer unpaused from outside its callbacks.
  void Poke();

 private:
  struct SocketWatch {
    std::unique_ptr<base::FdWatcher> readable;
    std::unique_ptr<base::FdWatcher> writable;
  };

  static int OnSocket(CURL* easy, curl_socket_t socket, int what, void* multi, void* socket_data);
  static int OnTimer(CURLM* handle, long timeout_ms, void* multi);
  void WatchSocket(curl_socket_t socket, int what);
  void Act(curl_socket_t socket, int events);
  void HandOutFinished();

  CURLM* const multi_;
  int transfer_count_ = 0;
  std::map<curl_socket_t, SocketWatch> sockets_;
  base::CancelableOnceClosure timeout_;
};

}  // namespace net
