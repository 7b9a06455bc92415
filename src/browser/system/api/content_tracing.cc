/*
 * Gives script the engine's tracing controller as a set of functions that answer with promises.
 * Each one makes a promise, keeps its handle as the return value and moves the promise into a
 * callback that settles it once the answer is known. Stopping takes the longest path:
 * StopRecording checks that a recording runs and either uses the given path or has a pool thread
 * make a temporary file, then StopIntoFile checks again and gives the controller a file endpoint.
 * The converters in front translate the trace configuration on its way in and the buffer figures
 * on their way out.
 */
#include "src/browser/system/api/content_tracing.h"

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/files/file_util.h"
#include "engine/base/functional/bind.h"
#include "engine/base/task/thread_pool.h"
#include "engine/base/trace_event/trace_config.h"
#include "engine/content/browser/tracing_controller.h"
#include "src/binding/call_arguments.h"
#include "src/binding/dictionary.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/module_exports.h"
#include "src/binding/promise.h"
#include "src/binding/value_converter.h"

namespace binding {

// The category-filter form when both of its strings are own properties, else the dictionary form.
template <>
struct Converter<base::trace_event::TraceConfig> {
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, base::trace_event::TraceConfig* out) {
    // Both strings are read into locals first, so a half match, such as categoryFilter without
    // traceOptions, leaves `*out` alone and falls through to the dictionary form.
    if (value->IsObject()) {
      Dictionary options(isolate, value.As<v8::Object>());
      std::string category_filter;
      std::string trace_options;
      if (options.Get(api::kCategoryFilterKey, &category_filter) &&
          options.Get(api::kTraceOptionsKey, &trace_options)) {
        *out = base::trace_event::TraceConfig(category_filter, trace_options);
        return true;
      }
    }
    base::Value::Dict dict;
    // Fails without having written `*out`.
    if (!Converter<base::Value::Dict>::FromScript(isolate, value, &dict)) return false;
    *out = base::trace_event::TraceConfig(dict);
    return true;
  }
};

template <>
struct Converter<base::trace_event::TraceBufferUsage> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const base::trace_event::TraceBufferUsage& usage) {
    Dictionary result = Dictionary::CreateEmpty(isolate);
    // The fullness stays a fraction although its key says percentage: a buffer one quarter full
    // gives 0.25, not 25. Both figures become doubles, the form of a script number; an event count
    // is exact up to 2^53.
    result.Set(api::kBufferFullnessKey, static_cast<double>(usage.fullness));
    result.Set(api::kBufferEventCountKey, static_cast<double>(usage.approximate_event_count));
    return result.GetHandle();
  }
};

}  // namespace binding

namespace api {

namespace {

content::TracingController* Controller() { return content::TracingController::GetInstance(); }

void ResolveCategories(binding::Promise<std::vector<std::string>> promise, const std::set<std::string>& categories) {
  // A set iterates in ascending byte order, each name once.
  promise.Resolve(std::vector<std::string>(categories.begin(), categories.end()));
}

v8::Local<v8::Promise> GetCategories(v8::Isolate* isolate) {
  binding::Promise<std::vector<std::string>> promise(isolate);
  // The handle has to be taken before the promise moves into the callback, since the local promise
  // is spent after that. The other functions here keep the same order.
  v8::Local<v8::Promise> handle = promise.GetHandle();
  Controller()->GetCategories(base::BindOnce(&ResolveCategories, std::move(promise)));
  return handle;
}

v8::Local<v8::Promise> StartRecording(v8::Isolate* isolate, const base::trace_event::TraceConfig& config) {
  binding::Promise<void> promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  // Owns the promise from here on; it resolves with no value when the controller reports that
  // tracing has started.
  auto on_started = base::BindOnce([](binding::Promise<void> promise) { promise.Resolve(); }, std::move(promise));
  if (!Controller()->StartTracing(config, std::move(on_started))) {
    // The refused start took its callback, and the promise with it.
    binding::Promise<void> refused(isolate);
    refused.RejectWithErrorMessage(kTracingRefusedStartError);
    // `handle` belongs to the first promise, which nothing can settle any more. Returning it would
    // leave script waiting forever, so the second promise's handle goes out instead.
    return refused.GetHandle();
  }
  return handle;
}

// Settles the stop: with the path once the trace is in it, else with `error`.
void SettleStop(binding::Promise<base::FilePath> promise, const base::FilePath& path, const char* error) {
  if (error) {
    promise.RejectWithErrorMessage(error);
    return;
  }
  promise.Resolve(path);
}

// Second half of a stop. StopRecording calls it directly with the script's path, or it runs as the
// reply to the temporary file task; only that task can yield an empty `path`, when the file could
// not be made.
void StopIntoFile(binding::Promise<base::FilePath> promise, bool temporary, std::optional<base::FilePath> path) {
  if (!path) {
    SettleStop(std::move(promise), base::FilePath(), kNoTemporaryTraceFileError);
    return;
  }
  content::TracingController* controller = Controller();
  if (!controller->IsTracing()) {
    // The recording ended while the temporary file was being made: the file would stay empty.
    if (temporary) {
      // Deleting may block, so it goes to the pool. Only a file made here is removed; a path named
      // by the script is left as it is. The bind copies the path, which is still used below.
      base::ThreadPool::PostTask({base::MayBlock()},
                                 base::BindOnce([](const base::FilePath& path) { base::DeleteFile(path); }, *path));
    }
    SettleStop(std::move(promise), *path, kNotRecordingError);
    return;
  }
  // The endpoint and the refusal below share the promise; whichever settles it first takes it.
  auto shared = std::make_shared<std::optional<binding::Promise<base::FilePath>>>(std::move(promise));
  auto on_written = base::BindOnce(
      [](std::shared_ptr<std::optional<binding::Promise<base::FilePath>>> shared, base::FilePath path, bool written) {
        // Empty when the refusal branch has already settled the promise; a promise may be settled
        // only once.
        if (!*shared) return;
        SettleStop(std::move(**shared), path, written ? nullptr : kStopRefusedError);
        // Moving out of an optional leaves it engaged, so without this reset the other side would
        // still see a promise and settle a spent one.
        shared->reset();
      },
      shared, *path);
  // A refused stop may or may not have run the callback already. If it has, the shared slot is
  // empty and nothing more happens; if not, the promise is rejected here so that script gets an
  // answer either way.
  if (!controller->StopTracing(content::TracingController::CreateFileEndpoint(*path, std::move(on_written)))) {
    if (*shared) SettleStop(std::move(**shared), *path, kStopRefusedError);
    shared->reset();
  }
}

// Runs on a pool thread because making a file may block. Failure is returned as nullopt, which
// StopIntoFile turns into a rejection.
std::optional<base::FilePath> CreateTemporaryTraceFile() {
  base::FilePath path;
  if (!base::CreateTemporaryFile(&path)) return std::nullopt;
  return path;
}

v8::Local<v8::Promise> StopRecording(binding::CallArguments* args) {
  binding::Promise<base::FilePath> promise(args->isolate());
  v8::Local<v8::Promise> handle = promise.GetHandle();
  base::FilePath path;
  // A value that is not a path is ignored: the trace goes to a temporary file.
  if (binding::ConvertFromScript(args->isolate(), args->PeekNext(), &path)) {
    args->Skip();
  } else {
    // An empty path is what selects the temporary file below, so anything a failed conversion may
    // have written is wiped.
    path = base::FilePath();
  }

  // Checked first, so that a stop without a recording leaves no empty temporary file behind.
  if (!Controller()->IsTracing()) {
    SettleStop(std::move(promise), path, kNotRecordingError);
    return handle;
  }
  if (!path.empty()) {
    StopIntoFile(std::move(promise), /*temporary=*/false, path);
    return handle;
  }
  // The promise is bound to the reply, not to the task: the pool thread handles only the file, and
  // the promise is touched back on the calling thread. The recording can end in between, hence the
  // second check in StopIntoFile.
  base::ThreadPool::PostTaskAndReplyWithResult({base::MayBlock()}, base::BindOnce(&CreateTemporaryTraceFile),
                                               base::BindOnce(&StopIntoFile, std::move(promise), /*temporary=*/true));
  return handle;
}

void ResolveBufferUsage(binding::Promise<base::trace_event::TraceBufferUsage> promise, float fullness,
                        size_t approximate_event_count) {
  // Filled by position, fullness first and the event count second.
  promise.Resolve(base::trace_event::TraceBufferUsage{fullness, approximate_event_count});
}

v8::Local<v8::Promise> GetTraceBufferUsage(v8::Isolate* isolate) {
  binding::Promise<base::trace_event::TraceBufferUsage> promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  Controller()->GetTraceBufferUsage(base::BindOnce(&ResolveBufferUsage, std::move(promise)));
  return handle;
}

}  // namespace

void InitializeContentTracingModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> /*module*/,
                                    v8::Local<v8::Context> context, void* /*priv*/) {
  binding::ModuleExports(exports, context)
      .SetMethod(kGetCategoriesExport, &GetCategories)
      .SetMethod(kStartRecordingExport, &StartRecording)
      .SetMethod(kStopRecordingExport, &StopRecording)
      .SetMethod(kGetTraceBufferUsageExport, &GetTraceBufferUsage);
}

}  // namespace api
