// Binders by interface name, with the context they are bound with: in this process and for requests that
// came over a connection; a name nobody binds is refused and its receiver kept for the caller to close.

#include "engine/content/common/binder_map.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/content/common/associated_interfaces.h"
#include "engine/ipc/channel.h"
#include "engine/ipc/connection.h"
#include "engine/ipc/interface_proxy.h"
#include "engine/ipc/method_list.h"
#include "engine/ipc/receiver_set.h"
#include "engine/ipc/remote.h"
#include "engine/ipc/test/test_echo.h"

namespace content {
namespace {

// Interfaces of their own names; nothing calls them.
class NamedListener {
 public:
  // Declared here and defined below, because its base class takes the interface as a template
  // argument and its method names &NamedListener::Ping.
  class Proxy;
  // The name is the key in the map: what Add<NamedListener> registers is later looked up and
  // removed with this string.
  static constexpr char kName[] = "test.NamedListener";
  virtual ~NamedListener() = default;
  virtual void Ping() = 0;
  using Methods = ipc::MethodList<&NamedListener::Ping>;
};
class NamedListener::Proxy : public ipc::InterfaceProxy<NamedListener> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void Ping() override { Post(&NamedListener::Ping); }
};

// Has no binder in any map here, so a request for it has to be refused.
class Unserved {
 public:
  class Proxy;
  static constexpr char kName[] = "test.Unserved";
  virtual ~Unserved() = default;
  virtual void Ping() = 0;
  using Methods = ipc::MethodList<&Unserved::Ping>;
};
class Unserved::Proxy : public ipc::InterfaceProxy<Unserved> {
 public:
  using InterfaceProxy::InterfaceProxy;
  void Ping() override { Post(&Unserved::Ping); }
};

// The contexts and interfaces each binder saw, as "<interface> <frame> <tag>".
class BinderMapTest : public testing::Test {
 protected:
  using Map = BinderMapWithContext<int, const std::string&>;

  // The binders hold a raw pointer to the fixture, which is fine because map_ is a member and goes
  // with it. The echo binder stores its receiver in echoes_, so calls are answered by echo_.
  BinderMapTest() {
    map_.Add<ipc::TestEcho>(base::BindRepeating(
        [](BinderMapTest* test, int frame, const std::string& tag, ipc::PendingReceiver<ipc::TestEcho> receiver) {
          test->seen_.push_back("echo " + std::to_string(frame) + " " + tag);
          test->echoes_.Add(&test->echo_, std::move(receiver));
        },
        this));
    // Only the call is recorded. The receiver parameter is unnamed and dies when the binder
    // returns, so nothing serves the pipe.
    map_.Add<NamedListener>(base::BindRepeating(
        [](BinderMapTest* test, int frame, const std::string& tag, ipc::PendingReceiver<NamedListener>) {
          test->seen_.push_back("listener " + std::to_string(frame) + " " + tag);
        },
        this));
  }

  // Members are destroyed in reverse order: echoes_ goes before the echo_ it points to, and the
  // executor outlives them all.
  base::SingleThreadTaskExecutor executor_;
  Map map_;
  std::vector<std::string> seen_;
  ipc::TestEchoImpl echo_;
  ipc::ReceiverSet<ipc::TestEcho> echoes_;
};

TEST_F(BinderMapTest, EachNameGoesToItsBinderWithTheContextAndOthersAreRefused) {
  ipc::Remote<ipc::TestEcho> echo;
  ipc::Remote<NamedListener> listener;
  // The wrapper hides the interface type, so TryBind has to pick the binder by name at run time.
  // It takes the wrapper by reference: after a success the wrapper is empty, after a refusal it
  // still holds the receiver.
  GenericPendingReceiver echo_receiver(echo.BindNewPipeAndPassReceiver());
  GenericPendingReceiver listener_receiver(listener.BindNewPipeAndPassReceiver());
  EXPECT_TRUE(map_.TryBind(3, "a", echo_receiver));
  EXPECT_TRUE(map_.TryBind(4, "b", listener_receiver));
  EXPECT_FALSE(echo_receiver.is_valid());
  EXPECT_EQ(seen_, (std::vector<std::string>{"echo 3 a", "listener 4 b"}));

  // Replacing a binder; removing a name.
  map_.Add<NamedListener>(base::BindRepeating([](std::vector<std::string>* seen, int, const std::string&,
                                                 ipc::PendingReceiver<NamedListener>) { seen->push_back("replaced"); },
                                              &seen_));
  ipc::Remote<NamedListener> again;
  GenericPendingReceiver again_receiver(again.BindNewPipeAndPassReceiver());
  EXPECT_TRUE(map_.TryBind(5, "c", again_receiver));
  EXPECT_EQ(seen_.back(), "replaced");
  map_.Remove(NamedListener::kName);
  EXPECT_FALSE(map_.Contains(NamedListener::kName));
  // Just the echo binder is left. Had the second Add put in another entry instead of replacing the
  // first, one for the listener would remain.
  EXPECT_EQ(map_.size(), 1u);

  ipc::Remote<NamedListener> removed;
  GenericPendingReceiver removed_receiver(removed.BindNewPipeAndPassReceiver());
  EXPECT_FALSE(map_.TryBind(6, "d", removed_receiver));
  EXPECT_TRUE(removed_receiver.is_valid()) << "a refused receiver is left to the caller";
  // Three entries, from "echo 3 a", "listener 4 b" and "replaced"; the refused request ran no
  // binder.
  EXPECT_EQ(seen_.size(), 3u);
}

TEST_F(BinderMapTest, RequestsOverAConnectionAreBoundOrClosed) {
  // Both ends of the socket live in this process and on this thread, so one run loop drives the
  // request and the answer.
  auto [parent_socket, child_socket] = ipc::Channel::CreateSocketPair();
  ipc::Connection parent(std::move(parent_socket), ipc::Connection::Side::kParent);
  ipc::Connection child(std::move(child_socket), ipc::Connection::Side::kChild);
  // The parent serves the map; the routing id of a request is its frame.
  parent.set_bind_handler(base::BindRepeating(
      [](const Map* map, ipc::Connection* connection, uint32_t routing_id, const std::string& name, uint32_t endpoint) {
        // This overload gets the name and endpoint from the wire instead of a wrapped receiver.
        // Its result is the handler's answer: false refuses the request, which the asking remote
        // sees as a disconnection.
        return map->TryBind(static_cast<int>(routing_id), "wire", name, *connection, endpoint);
      },
      &map_, &parent));
  // The handler is set before either side starts, so the first request read already finds it.
  parent.Start();
  child.Start();

  ipc::Remote<ipc::TestEcho> echo;
  ipc::Remote<Unserved> unknown;
  // Both requests use routing id 9, which the handler passes on as the frame; hence "echo 9 wire"
  // below.
  ipc::BindInterface(child, 9, echo.BindNewPipeAndPassReceiver());
  ipc::BindInterface(child, 9, unknown.BindNewPipeAndPassReceiver());
  bool unknown_closed = false;
  // Set before the loop runs, so the refusal cannot be handled before there is someone to tell.
  unknown.set_disconnect_handler(base::BindOnce([](bool* closed) { *closed = true; }, &unknown_closed));
  std::string answer;
  base::RunLoop run_loop;
  // Quits the loop from the reply, so getting past Run shows that the pipe works in both
  // directions and not merely that the binder was called.
  echo->Ask("hi", base::BindOnce(
                      [](std::string* out, base::RepeatingClosure quit, std::string text) {
                        *out = std::move(text);
                        quit.Run();
                      },
                      &answer, run_loop.QuitClosure()));
  run_loop.Run();
  // The first loop stops at the echo reply, when the refusal of the second request may still be on
  // its way. This delivers what is left.
  base::RunLoop().RunUntilIdle();
  EXPECT_FALSE(answer.empty());
  EXPECT_EQ(seen_, (std::vector<std::string>{"echo 9 wire"}));
  EXPECT_TRUE(unknown_closed);
}

// The frame's associated interfaces are one such map without a context.
TEST(AssociatedInterfaceRegistryTest, BindsByNameAndForgetsRemovedNames) {
  base::SingleThreadTaskExecutor executor;
  AssociatedInterfaceRegistry registry;
  // Counts binder runs. It must still be 1 at the end, because the attempt after RemoveInterface
  // is refused without running the binder.
  int bound = 0;
  registry.AddInterface<ipc::TestEcho>(
      base::BindRepeating([](int* bound, ipc::PendingReceiver<ipc::TestEcho>) { ++*bound; }, &bound));
  EXPECT_TRUE(registry.HasInterface(ipc::TestEcho::kName));
  ipc::Remote<ipc::TestEcho> first;
  GenericPendingReceiver first_receiver(first.BindNewPipeAndPassReceiver());
  EXPECT_TRUE(registry.TryBindInterface(first_receiver));
  registry.RemoveInterface(ipc::TestEcho::kName);
  ipc::Remote<ipc::TestEcho> second;
  GenericPendingReceiver second_receiver(second.BindNewPipeAndPassReceiver());
  EXPECT_FALSE(registry.TryBindInterface(second_receiver));
  EXPECT_EQ(bound, 1);
}

}  // namespace
}  // namespace content
