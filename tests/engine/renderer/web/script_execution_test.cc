/*
 * Sends script requests to frames and checks that each reports back once, even if its frame or
 * document goes first. A request names a world, a list of sources and a timing, and ExecuteScript
 * passes the results to a completion. The fixture turns each completion into one string in a
 * shared list, so comparing the list also checks the order in which requests finish.
 */
#include "engine/renderer/web/script_execution.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/renderer/web/frame_tree.h"
#include "tests/support/node_test_fixture.h"

namespace web {
namespace {

class ScriptExecutionTest : public testing_support::NodeTest {
 protected:
  // Records each completion as its values joined by "|" ("<empty>" for an empty slot), or "no results".
  ScriptExecutionCompletion Recorder() {
    // The bound fixture pointer stays valid for requests still waiting, because the frame tree is
    // local to the test body and goes before the fixture does.
    return base::BindOnce(
        [](ScriptExecutionTest* test, const std::vector<v8::Local<v8::Value>>& results) {
          std::string text = results.empty() ? "no results" : "";
          for (size_t i = 0; i < results.size(); ++i) {
            // An empty handle must not reach ToUtf8, so it is tested first and written as a
            // marker. That keeps each result in the position of its source.
            text += (i ? "|" : "") + (results[i].IsEmpty() ? std::string("<empty>") : test->ToUtf8(results[i]));
          }
          test->completions.push_back(text);
        },
        this);
  }

  static ScriptExecutionRequest Request(int world_id, std::vector<std::u16string> codes, EvaluationTiming timing) {
    ScriptExecutionRequest request;
    request.world_id = world_id;
    for (std::u16string& code : codes) request.sources.push_back({std::move(code), net::Url()});
    request.timing = timing;
    return request;
  }

  base::SingleThreadTaskExecutor executor;
  std::vector<std::string> completions;
};

TEST_F(ScriptExecutionTest, EachRequestCompletesOnceWhateverHappensToItsFrame) {
  FrameTree frames(isolate());
  Frame& top = frames.CreateTopFrame(1, 1, nullptr);
  Frame& child = frames.CreateChildFrame(top, nullptr, 2, 2, "child");

  // The throw leaves its own slot empty and does not stop the third source: 2, then nothing, then
  // three.
  ExecuteScript(top, Request(0, {u"1 + 1", u"throw 1", u"'three'"}, EvaluationTiming::kSynchronous), Recorder());
  EXPECT_EQ(completions, std::vector<std::string>{"2|<empty>|three"}) << "synchronous timing completes at once";

  ExecuteScript(top, Request(7, {u"Promise.resolve(4)", u"Promise.reject(5)"}, EvaluationTiming::kAsynchronous),
                Recorder());
  EXPECT_EQ(completions.size(), 1u) << "asynchronous timing waits for its task";
  // The child goes before its asynchronous request ran, and a promise of the other waits for ever.
  ExecuteScript(child, Request(0, {u"6"}, EvaluationTiming::kAsynchronous), Recorder());
  // Synchronous timing does not settle a promise, so this request is still absent from the list
  // compared below.
  ExecuteScript(top, Request(3, {u"new Promise(() => {})"}, EvaluationTiming::kSynchronous), Recorder());
  frames.DestroyFrame(child);
  base::RunLoop().RunUntilIdle();
  isolate()->PerformMicrotaskCheckpoint();
  // A rejected promise leaves an empty slot just as a throw does. The child's request was made
  // after the one in world 7 but is recorded before it.
  EXPECT_EQ(completions, (std::vector<std::string>{"2|<empty>|three", "no results", "4|<empty>"}));

  // The waiting request completes when its world goes with the frame's document.
  top.CommitDocument(net::Url("file:///next.html"));
  EXPECT_EQ(completions.back(), "no results");
  EXPECT_EQ(completions.size(), 4u);
  // World 3 had the last request made on this frame, with a single source.
  EXPECT_EQ(top.last_script_execution_options().world_id, 3);
  EXPECT_EQ(top.last_script_execution_options().source_count, 1u);
}

}  // namespace
}  // namespace web
