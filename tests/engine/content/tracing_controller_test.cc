/*
 * Runs the process-wide tracing controller through a recording's life: start, stop into a file,
 * and reading that file back as JSON. The fixture supplies the task executor, thread pool and
 * temporary folder, and StopInto turns the asynchronous stop into a plain bool. Callbacks arrive
 * in tasks, so a test must run the loop before it looks at what they wrote. The controller is a
 * singleton shared by all the tests, so a test must stop the recording it started.
 */
#include "engine/content/browser/tracing_controller.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/base/functional/bind.h"
#include "engine/base/functional/callback_helpers.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/base/task/thread_pool.h"
#include "engine/base/trace_event/scoped_trace_slice.h"
#include "engine/base/values/json_reader.h"

namespace content {
namespace {

using base::trace_event::TraceConfig;
using base::trace_event::TraceLog;

// Holds a raw pointer to the singleton; the executor is the first member, so it is built before
// the others and outlives them.
class TracingControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::ThreadPoolInstance::Create("TracingControllerTest");
    base::ThreadPoolInstance::Get()->Start({2});
    ASSERT_TRUE(dir_.CreateUniqueTempDir());
  }
  // The refusal flags live in the singleton and would reach the next test if they were not cleared
  // here.
  void TearDown() override {
    controller_->SetRefusalsForTesting(false, false);
    base::ThreadPoolInstance::Destroy();
  }

  // Stops into `path` and waits for the file; whether it was written.
  bool StopInto(const base::FilePath& path) {
    base::RunLoop run_loop;
    // Empty until the endpoint answers, which keeps "no answer" apart from "answered false" while
    // the loop runs.
    std::optional<bool> written;
    // The callback holds a pointer to the local above; that holds because the loop below runs
    // until the callback quits it, before this method returns.
    EXPECT_TRUE(controller_->StopTracing(TracingController::CreateFileEndpoint(
        path, base::BindOnce(
                  [](std::optional<bool>* written, base::OnceClosure quit, bool result) {
                    *written = result;
                    std::move(quit).Run();
                  },
                  &written, run_loop.QuitClosure()))));
    // Still stopping until the file is there: a new start must wait.
    EXPECT_TRUE(controller_->IsTracing());
    // The empty callback is enough here, as only the refusal in the return value matters.
    EXPECT_FALSE(controller_->StartTracing(TraceConfig(), base::DoNothing()));
    run_loop.Run();
    EXPECT_FALSE(controller_->IsTracing());
    return written.value_or(false);
  }

  base::SingleThreadTaskExecutor executor_;
  base::ScopedTempDir dir_;
  TracingController* controller_ = TracingController::GetInstance();
};

TEST_F(TracingControllerTest, WritesTheRecordingAsTraceEventJson) {
  const base::trace_event::TraceCategory* category = TraceLog::GetInstance()->GetCategory("controller-test");
  bool started = false;
  // The first argument names the one category the slice below belongs to.
  ASSERT_TRUE(controller_->StartTracing(TraceConfig("controller-test", ""),
                                        base::BindOnce([](bool* started) { *started = true; }, &started)));
  EXPECT_FALSE(started) << "the start is answered in a task, not inside the call";
  EXPECT_TRUE(controller_->IsTracing());
  EXPECT_FALSE(controller_->StartTracing(TraceConfig(), base::DoNothing()));
  base::RunLoop().RunUntilIdle();
  EXPECT_TRUE(started);
  {
    // The inner braces end the slice before the recording stops; it is written with a duration,
    // which is known only once it has ended.
    base::trace_event::ScopedTraceSlice slice(category, "Work");
    // The byte 0xff can't occur in UTF-8, so this argument shows how the writer treats bad text;
    // the "!" after it must survive.
    slice.AddArgument("bytes", "\xff!");
  }

  const base::FilePath path = dir_.GetPath().Append("trace.json");
  ASSERT_TRUE(StopInto(path));
  std::string text;
  ASSERT_TRUE(base::ReadFileToString(path, &text));
  std::optional<base::Value> trace = base::JSONReader::Read(text);
  ASSERT_TRUE(trace && trace->is_dict()) << text;
  const base::Value::List* events = trace->GetDict().FindList("traceEvents");
  ASSERT_TRUE(events) << text;
  // One slice gives one event: phase "X" is a complete event with both start and duration, not a
  // begin and end pair.
  ASSERT_EQ(events->size(), 1u) << text;
  const base::Value::Dict& event = (*events)[0].GetDict();
  EXPECT_EQ(*event.FindString("cat"), "controller-test");
  EXPECT_EQ(*event.FindString("name"), "Work");
  EXPECT_EQ(*event.FindString("ph"), "X");
  EXPECT_TRUE(event.Find("ts") && event.Find("dur") && event.Find("pid") && event.Find("tid")) << text;
  // Bytes that are not UTF-8 are replaced, never make the trace unreadable.
  EXPECT_EQ(*event.FindDict("args")->FindString("bytes"), "\xef\xbf\xbd!");
}

TEST_F(TracingControllerTest, StopsOnlyARecordingAndReportsAnUnwritableFile) {
  EXPECT_FALSE(controller_->IsTracing());
  // With nothing recording, the stop is refused through its return value, and the endpoint handed
  // over must not leave a file behind.
  EXPECT_FALSE(controller_->StopTracing(
      TracingController::CreateFileEndpoint(dir_.GetPath().Append("idle.json"), base::DoNothing())));
  EXPECT_FALSE(base::PathExists(dir_.GetPath().Append("idle.json")));

  ASSERT_TRUE(controller_->StartTracing(TraceConfig(), base::DoNothing()));
  // The folder is never created, so the file can't be opened. The stop itself is still accepted
  // and the recording still ends; only the reported result is false.
  EXPECT_FALSE(StopInto(dir_.GetPath().Append("missing-folder").Append("trace.json")));
}

TEST_F(TracingControllerTest, RefusesWhatItIsToldToRefuse) {
  // The first flag refuses starts and the second refuses stops, as the two halves of this test
  // show.
  controller_->SetRefusalsForTesting(true, false);
  EXPECT_FALSE(controller_->StartTracing(TraceConfig(), base::DoNothing()));
  EXPECT_FALSE(controller_->IsTracing());
  controller_->SetRefusalsForTesting(false, true);
  ASSERT_TRUE(controller_->StartTracing(TraceConfig(), base::DoNothing()));
  EXPECT_FALSE(controller_->StopTracing(
      TracingController::CreateFileEndpoint(dir_.GetPath().Append("t.json"), base::DoNothing())));
  // A refused stop leaves the recording running, so it can be stopped properly once the flags are
  // cleared.
  EXPECT_TRUE(controller_->IsTracing());
  controller_->SetRefusalsForTesting(false, false);
  EXPECT_TRUE(StopInto(dir_.GetPath().Append("t.json")));
}

TEST_F(TracingControllerTest, AnswersCategoriesAndBufferUsageInTasks) {
  // Asking for a category by name is enough to have it listed; nothing needs to be recorded in it.
  TraceLog::GetInstance()->GetCategory("controller-test.listed");
  std::set<std::string> categories;
  ASSERT_TRUE(controller_->GetCategories(
      base::BindOnce([](std::set<std::string>* out, const std::set<std::string>& in) { *out = in; }, &categories)));
  // Still empty straight after the call, which shows that the answer comes in a task.
  EXPECT_TRUE(categories.empty());
  base::RunLoop().RunUntilIdle();
  EXPECT_TRUE(categories.contains("controller-test.listed"));

  std::optional<size_t> count;
  ASSERT_TRUE(controller_->GetTraceBufferUsage(
      base::BindOnce([](std::optional<size_t>* out, float, size_t events) { *out = events; }, &count)));
  base::RunLoop().RunUntilIdle();
  // An empty optional does not equal 0, so this checks both that an answer came and that it
  // counted no events.
  EXPECT_EQ(count, 0u);
}

}  // namespace
}  // namespace content
