#pragma once

// The content-tracing module: lists the trace categories, starts a recording, stops it into a trace file (a
// new temporary file when the script names none) and reports how full the trace buffer is. Every function
// answers with a promise. The module keeps no state: whether a recording runs is the engine's tracing
// controller's (engine/content/browser/tracing_controller.h), asked at each call. Main thread only.

#include <v8.h>

namespace api {

// Export names.
inline constexpr char kGetCategoriesExport[] = "getCategories";
inline constexpr char kStartRecordingExport[] = "startRecording";
inline constexpr char kStopRecordingExport[] = "stopRecording";
inline constexpr char kGetTraceBufferUsageExport[] = "getTraceBufferUsage";

// Keys of the category-filter form of a trace configuration; an object without both strings is read in the
// dictionary form (base::trace_event::TraceConfig).
inline constexpr char kCategoryFilterKey[] = "categoryFilter";
inline constexpr char kTraceOptionsKey[] = "traceOptions";

// Keys of the buffer-usage answer: the buffer's fullness (0 to 1) and the number of events it holds.
inline constexpr char kBufferFullnessKey[] = "percentage";
inline constexpr char kBufferEventCountKey[] = "value";

// Rejections.
inline constexpr char kTracingRefusedStartError[] = "Cannot start tracing: the controller refused";
inline constexpr char kNotRecordingError[] = "Cannot stop tracing: no recording is running.";
inline constexpr char kStopRefusedError[] = "Failed to stop tracing";
inline constexpr char kNoTemporaryTraceFileError[] = "Cannot make a temporary file to hold the trace";

void InitializeContentTracingModule(v8::Local<v8::Object> exports, v8::Local<v8::Value> module,
                                    v8::Local<v8::Context> context, void* priv);

}  // namespace api
