/*
 * Keeps a count under a mutex and lets a thread sleep until it is zero. A client has to be added
 * before the wait begins, or the wait can return without it.
 */
#include "engine/crash/handler_clients.h"

#include <condition_variable>
#include <mutex>

#include "engine/base/logging.h"
#include "engine/base/memory/no_destructor.h"

namespace crash::internal {
namespace {

struct WatchedClients {
  std::mutex lock;
  std::condition_variable none_left;
  int count = 0;
};

WatchedClients& Clients() {
  // Not destroyed at exit, so threads still running then can use the lock.
  static base::NoDestructor<WatchedClients> clients;
  return *clients;
}

}  // namespace

void AddWatchedClient() {
  WatchedClients& clients = Clients();
  std::lock_guard hold(clients.lock);
  ++clients.count;
}

void RemoveWatchedClient() {
  WatchedClients& clients = Clients();
  std::lock_guard hold(clients.lock);
  CHECK_GT(clients.count, 0);
  if (--clients.count == 0) clients.none_left.notify_all();
}

void WaitUntilNoWatchedClients() {
  WatchedClients& clients = Clients();
  std::unique_lock hold(clients.lock);
  clients.none_left.wait(hold, [&] { return clients.count == 0; });
}

}  // namespace crash::internal
