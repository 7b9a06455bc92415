#pragma once

// The engine's process-wide control of tracing: which categories exist, starting and stopping the process's
// trace recorder (engine/base/trace_event), and handing the recorded trace, as the JSON trace-event format
// trace viewers read, to an endpoint:
//
//   {"traceEvents":[{"args":{},"cat":"kestrane","dur":12,"name":"...","ph":"X","pid":1,"tid":1,"ts":5},...]}
//
// (every event a complete one: timestamps and durations in microseconds on the monotonic clock).
//
//   auto* tracing = content::TracingController::GetInstance();
//   tracing->StartTracing(config, base::BindOnce(&OnStarted));
//   ...
//   tracing->StopTracing(content::TracingController::CreateFileEndpoint(path, base::BindOnce(&OnWritten)));
//
// States: idle, recording (from an accepted start), stopping (from an accepted stop until the endpoint has the
// trace where it goes), then idle again. Main thread only; every answer comes in a task posted to the caller's
// sequence, never from inside the call.

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/functional/callback.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/trace_event/trace_config.h"
#include "engine/base/trace_event/trace_log.h"

namespace content {

// Where a stopped recording goes.
class TraceDataEndpoint : public base::RefCountedThreadSafe<TraceDataEndpoint> {
 public:
  // The whole trace, once. `on_done` runs on the caller's sequence when the data is where it goes; its
  // argument says whether it got there.
  virtual void ReceiveTraceData(std::string json, base::OnceCallback<void(bool)> on_done) = 0;

 protected:
  friend class base::RefCountedThreadSafe<TraceDataEndpoint>;
  virtual ~TraceDataEndpoint() = default;
};

class TracingController {
 public:
  using CategoriesCallback = base::OnceCallback<void(const std::set<std::string>&)>;
  using BufferUsageCallback = base::OnceCallback<void(float fullness, size_t approximate_event_count)>;

  static TracingController* GetInstance();

  TracingController(const TracingController&) = delete;
  TracingController& operator=(const TracingController&) = delete;

  // Every category the process has used, in ascending byte order.
  bool GetCategories(CategoriesCallback callback);
  // False, with nothing changed and `on_started` dropped, unless idle. Recording starts at once; `on_started`
  // follows.
  bool StartTracing(const base::trace_event::TraceConfig& config, base::OnceClosure on_started);
  // False, with the endpoint untouched, unless recording.
  bool StopTracing(scoped_refptr<TraceDataEndpoint> endpoint);
  // Recording or stopping.
  bool IsTracing() const;
  bool GetTraceBufferUsage(BufferUsageCallback callback);

  // An endpoint that writes the trace into a new or truncated file at `path` on the thread pool, then runs
  // `on_written` with whether it could, on the caller's sequence.
  static scoped_refptr<TraceDataEndpoint> CreateFileEndpoint(const base::FilePath& path,
                                                             base::OnceCallback<void(bool)> on_written);

  // The trace as the endpoints receive it.
  static std::string TraceEventsToJson(const std::vector<base::trace_event::TraceEvent>& events);

  // Makes the next starts, respectively stops, refused as if the state did not allow them, until cleared.
  void SetRefusalsForTesting(bool refuse_start, bool refuse_stop);

 private:
  friend class base::NoDestructor<TracingController>;

  enum class State { kIdle, kRecording, kStopping };

  TracingController();
  ~TracingController();

  void OnEndpointDone(bool written);

  State state_ = State::kIdle;
  bool refuse_start_ = false;
  bool refuse_stop_ = false;
  base::WeakPtrFactory<TracingController> weak_factory_{this};
};

}  // namespace content
