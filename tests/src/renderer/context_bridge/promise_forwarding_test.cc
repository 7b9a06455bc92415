/*
 * Checks that a promise passed between worlds gives the receiving world a promise of its own,
 * which settles with a copy of the original's value or reason. The main world's handlers note the
 * result in the global `outcome`, and the tests read it after running the microtasks, since
 * promise handlers run from that queue. The last test calls ForwardPromise directly so that it can
 * destroy the receiving frame before the source settles.
 */
#include "src/renderer/context_bridge/promise_forwarding.h"

#include <gtest/gtest.h>

#include <string>

#include "src/renderer/context_bridge/bridge_errors.h"
#include "src/renderer/context_bridge/copy_value_across_worlds.h"
#include "tests/src/renderer/context_bridge/frame_worlds_test.h"

namespace context_bridge {
namespace {

using renderer::kIsolatedWorldId;
using renderer::kMainWorldId;

class PromiseForwardingTest : public renderer::FrameWorldsTest {
 protected:
  // Passes the isolated world's `source` (a promise) into the main world as `p`, and has the main world
  // record how it settles in `outcome`.
  void Forward(const std::string& source) {
    v8::Local<v8::Context> isolated = World(kIsolatedWorldId);
    v8::Local<v8::Context> main = World(kMainWorldId);
    v8::Local<v8::Value> value = EvalIn(isolated, source);
    // A fatal assertion leaves only this helper, not the test that called it.
    ASSERT_FALSE(value.IsEmpty());
    ContextBridgeObjectCache cache;
    v8::Local<v8::Value> passed;
    ASSERT_TRUE(CopyValueAcrossWorlds(isolated, main, value, isolated->Global(), &cache, false, 0, ErrorTarget::kSource)
                    .ToLocal(&passed));
    SetGlobalIn(main, "p", passed);
    // `outcome` is reset before the handlers are attached, so an earlier row's result cannot
    // satisfy this one. Wrapping the value under `fulfilled` or `rejected` records which way the
    // promise settled along with the value.
    EvalIn(main,
           "globalThis.outcome = 'pending';"
           "p.then((value) => { outcome = {fulfilled: value}; }, (reason) => { outcome = {rejected: reason}; });");
  }

  std::string InMain(const std::string& source) { return EvalText(World(kMainWorldId), source); }
};

TEST_F(PromiseForwardingTest, SettlementsArriveAsCopiesOfTheWaitingWorld) {
  // A fulfilment that cannot be copied turns into a rejection, so the waiting side is not left
  // pending. A primitive reason arrives as it is: 7 stays 7, whereas a string thrown through a
  // function proxy becomes an Error.
  const struct {
    const char* what;
    const char* source;
    const char* check;  // in the main world, once settled
  } cases[] = {
      {"fulfilment with a plain object", "Promise.resolve({x: 1})",
       "Object.getPrototypeOf(outcome.fulfilled) === Object.prototype && outcome.fulfilled.x === 1"},
      {"fulfilment with a promise of a promise", "Promise.resolve(Promise.resolve([2]))",
       "outcome.fulfilled instanceof Array && outcome.fulfilled[0] === 2"},
      {"rejection with an Error subclass", "Promise.reject(new TypeError('no'))",
       "outcome.rejected.constructor === Error && outcome.rejected.message === 'no'"},
      {"rejection with a primitive", "Promise.reject(7)", "outcome.rejected === 7"},
      {"fulfilment that cannot pass", "Promise.resolve(new WeakMap())",
       "outcome.rejected instanceof Error && outcome.rejected.message.includes('could not be cloned')"},
      {"rejection that cannot pass", "Promise.reject(new WeakSet())",
       "outcome.rejected instanceof Error && outcome.rejected.message.includes('could not be cloned')"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    Forward(test.source);
    EXPECT_EQ(InMain("p instanceof Promise"), "true") << "the waiting promise is the main world's";
    // Handlers of a promise that is already settled still run as microtasks, so the queue is run
    // before `outcome` is judged.
    RunMicrotasks();
    EXPECT_EQ(InMain(test.check), "true") << test.check;
  }
}

TEST_F(PromiseForwardingTest, ALaterSettlementStillArrives) {
  Forward("new Promise((resolve) => { globalThis.resolveLater = resolve; })");
  // Running the queue first shows that 'pending' means the source has not settled, not that
  // handlers are still waiting to run.
  RunMicrotasks();
  EXPECT_EQ(InMain("outcome"), "pending");
  EvalIn(World(kIsolatedWorldId), "resolveLater('late')");
  RunMicrotasks();
  EXPECT_EQ(InMain("outcome.fulfilled"), "late");
}

TEST_F(PromiseForwardingTest, ASettlementAfterTheWaitingWorldWentDoesNothing) {
  web::Frame& child = frames().CreateChildFrame(top(), nullptr, 2, 2, "child");
  v8::Local<v8::Context> isolated = World(kIsolatedWorldId);
  v8::Local<v8::Context> child_main = WorldOf(child, kMainWorldId);
  // The resolver is kept in the isolated world of the top frame, which outlives the child, so the
  // source can still be settled after the waiting world has gone.
  v8::Local<v8::Value> value = EvalIn(isolated, "new Promise((resolve) => { globalThis.resolveLater = resolve; })");
  v8::Local<v8::Promise> waiting;
  // Called directly to hold the waiting promise as a handle: its state can then be read from C++
  // when no script of the child frame can report it.
  ASSERT_TRUE(ForwardPromise(isolated, child_main, value.As<v8::Promise>()).ToLocal(&waiting));

  frames().DestroyFrame(child);
  EvalIn(isolated, "resolveLater({gone: true})");
  RunMicrotasks();
  // Still pending means that the late settlement neither fulfilled nor rejected it.
  EXPECT_EQ(waiting->State(), v8::Promise::kPending);
  // Collects after both the frame's end and the settlement, so the test also covers a collection
  // over what the forwarding leaves behind.
  CollectAllGarbage();
}

}  // namespace
}  // namespace context_bridge
