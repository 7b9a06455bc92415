#pragma once

// The network service's own thread: every HTTP(S) load runs there, its transfers in the thread's one curl
// multi handle (curl_multi.h). Started with the first load; the main thread posts to it and never waits on it.
//
//   net::NetworkThread::GetTaskRunner()->PostTask(base::BindOnce(&StartLoad, ...));
//   ...
//   net::NetworkThread::Stop();   // at the service's end: the loads still running are dropped first

#include "engine/base/memory/ref_counted.h"
#include "engine/base/task/task_runner.h"

namespace net {

class CurlMulti;

class NetworkThread {
 public:
  // Starts the thread when it is not running.
  static scoped_refptr<base::SingleThreadTaskRunner> GetTaskRunner();
  // On the network thread only.
  static CurlMulti& GetCurlMulti();
  // Drops the loads still on the thread (their clients see their pipes close) and ends it; blocks until it has
  // ended. Not on the network thread itself. A later GetTaskRunner starts a new one.
  static void Stop();
};

}  // namespace net
