/*
 * Takes the process's trace recorder through idle, recording and stopping, and passes what it
 * recorded to an endpoint as JSON. StopTracing takes the events and serialises them on the calling
 * thread; the endpoint's completion callback then brings the state back to idle, and until that
 * happens a new start is refused. Answers to callers are posted, so a callback may call the
 * controller again without re-entering it.
 */
#include "engine/content/browser/tracing_controller.h"

#include <nlohmann/json.hpp>

#include "engine/base/files/file_util.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/task_runner.h"
#include "engine/base/task/thread_pool.h"

namespace content {

namespace {

using base::trace_event::TraceLog;

void PostToCurrentSequence(base::OnceClosure task) {
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(std::move(task));
}

class FileEndpoint : public TraceDataEndpoint {
 public:
  FileEndpoint(const base::FilePath& path, base::OnceCallback<void(bool)> on_written)
      : path_(path), on_written_(std::move(on_written)) {}

  void ReceiveTraceData(std::string json, base::OnceCallback<void(bool)> on_done) override {
    // The task gets its own copy of the path and takes the JSON and callbacks with it, so the
    // endpoint may be released while the write is still running.
    base::ThreadPool::PostTaskAndReplyWithResult(
        {base::MayBlock()},
        base::BindOnce([](const base::FilePath& path, const std::string& json) { return base::WriteFile(path, json); },
                       path_, std::move(json)),
        base::BindOnce(
            [](base::OnceCallback<void(bool)> on_done, base::OnceCallback<void(bool)> on_written, bool written) {
              // The controller hears first and is idle again by the time `on_written` runs, which
              // may therefore start the next recording.
              std::move(on_done).Run(written);
              if (on_written) std::move(on_written).Run(written);
            },
            std::move(on_done), std::move(on_written_)));
  }

 private:
  ~FileEndpoint() override = default;

  const base::FilePath path_;
  // Moved out by the first trace received, so an endpoint reports one write only.
  base::OnceCallback<void(bool)> on_written_;
};

}  // namespace

// static
TracingController* TracingController::GetInstance() {
  static base::NoDestructor<TracingController> controller;
  return controller.get();
}

TracingController::TracingController() = default;
TracingController::~TracingController() = default;

bool TracingController::GetCategories(CategoriesCallback callback) {
  DCHECK_ON_MAIN_THREAD();
  // The categories are read now, not when the task runs; one first used in between is missing from
  // the answer.
  PostToCurrentSequence(base::BindOnce(std::move(callback), TraceLog::GetInstance()->GetKnownCategories()));
  return true;
}

bool TracingController::StartTracing(const base::trace_event::TraceConfig& config, base::OnceClosure on_started) {
  DCHECK_ON_MAIN_THREAD();
  if (state_ != State::kIdle || refuse_start_) return false;
  // The state changes only after the recorder has accepted the configuration, so a refusal leaves
  // the controller idle.
  if (!TraceLog::GetInstance()->SetEnabled(config)) return false;
  state_ = State::kRecording;
  PostToCurrentSequence(std::move(on_started));
  return true;
}

bool TracingController::StopTracing(scoped_refptr<TraceDataEndpoint> endpoint) {
  DCHECK_ON_MAIN_THREAD();
  // A null endpoint is refused while the recording goes on, so the events are not taken with
  // nowhere to put them.
  if (state_ != State::kRecording || refuse_stop_ || !endpoint) return false;
  TraceLog* log = TraceLog::GetInstance();
  log->SetDisabled();
  // Set before the endpoint is called: one that answers inside the call sets the state to idle,
  // and setting it to stopping afterwards would block every later start.
  state_ = State::kStopping;
  // An endpoint must run its callback even when it fails, or the controller stays in stopping.
  endpoint->ReceiveTraceData(TraceEventsToJson(log->TakeEvents()),
                             base::BindOnce(&TracingController::OnEndpointDone, weak_factory_.GetWeakPtr()));
  return true;
}

bool TracingController::IsTracing() const {
  DCHECK_ON_MAIN_THREAD();
  return state_ != State::kIdle;
}

bool TracingController::GetTraceBufferUsage(BufferUsageCallback callback) {
  DCHECK_ON_MAIN_THREAD();
  base::trace_event::TraceBufferUsage usage = TraceLog::GetInstance()->GetBufferUsage();
  PostToCurrentSequence(base::BindOnce(std::move(callback), usage.fullness, usage.approximate_event_count));
  return true;
}

// static
scoped_refptr<TraceDataEndpoint> TracingController::CreateFileEndpoint(const base::FilePath& path,
                                                                       base::OnceCallback<void(bool)> on_written) {
  return base::MakeRefCounted<FileEndpoint>(path, std::move(on_written));
}

// static
std::string TracingController::TraceEventsToJson(const std::vector<base::trace_event::TraceEvent>& events) {
  // An explicit array, so that no events gives {"traceEvents":[]} and not null; `args` below is an
  // explicit object for the same reason.
  nlohmann::json list = nlohmann::json::array();
  for (const base::trace_event::TraceEvent& event : events) {
    nlohmann::json args = nlohmann::json::object();
    for (const auto& [name, value] : event.args) args[name] = value;
    // "X" is a complete event, with its start and length in one record: ts 5 and dur 12 describe a
    // span that ends at 17 microseconds.
    list.push_back({{"cat", event.category},
                    {"name", event.name},
                    {"ph", "X"},
                    {"ts", event.timestamp_us},
                    {"dur", event.duration_us},
                    {"pid", event.process_id},
                    {"tid", event.thread_id},
                    {"args", std::move(args)}});
  }
  // Names and arguments are the process's own texts, which may hold bytes that are not UTF-8.
  return nlohmann::json{{"traceEvents", std::move(list)}}.dump(-1, ' ', false,
                                                               nlohmann::json::error_handler_t::replace);
}

void TracingController::SetRefusalsForTesting(bool refuse_start, bool refuse_stop) {
  DCHECK_ON_MAIN_THREAD();
  refuse_start_ = refuse_start;
  refuse_stop_ = refuse_stop;
}

// Idle again whether or not the data got there, so a failed write does not keep the next recording
// from starting.
void TracingController::OnEndpointDone(bool /*written*/) { state_ = State::kIdle; }

}  // namespace content
