#pragma once

// Running script sources in one world of a frame on request, with the result of each source:
//
//   web::ScriptExecutionRequest request;
//   request.world_id = 999;
//   request.sources.push_back({u"1 + 1", net::Url()});
//   web::ExecuteScript(frame, std::move(request),
//                      base::BindOnce([](const std::vector<v8::Local<v8::Value>>& results) { ... }));
//
// Synchronous timing runs the sources before ExecuteScript returns; asynchronous timing runs them in a task
// posted to the current sequence. Each source gives one value: empty when it threw or its awaited promise was
// rejected. When promise results are awaited the completion waits until every promise settled. The completion
// is called exactly once, with the handles valid for the call: with the values, or with an empty list when the
// frame's contexts were released or the frame went before the request could finish. The frame keeps the
// options of the last request it was given, for tests.

#include <v8.h>

#include <string>
#include <vector>

#include "engine/base/functional/callback.h"
#include "engine/net/url.h"

namespace web {

class Frame;

struct ScriptSource {
  std::u16string code;
  net::Url url;
};

enum class EvaluationTiming { kAsynchronous = 0, kSynchronous = 1 };
enum class LoadEventBlocking { kDoNotBlock = 0, kBlock = 1 };

struct ScriptExecutionRequest {
  int world_id = 0;
  std::vector<ScriptSource> sources;
  bool user_gesture = false;
  EvaluationTiming timing = EvaluationTiming::kSynchronous;
  LoadEventBlocking load_event_blocking = LoadEventBlocking::kDoNotBlock;
  int back_forward_cache_option = 0;
  bool want_result = true;
  bool await_promises = true;
};

// What a frame records of a request (its sources aside).
struct ScriptExecutionOptions {
  int world_id = 0;
  size_t source_count = 0;
  bool user_gesture = false;
  EvaluationTiming timing = EvaluationTiming::kSynchronous;
  LoadEventBlocking load_event_blocking = LoadEventBlocking::kDoNotBlock;
  int back_forward_cache_option = 0;
  bool want_result = true;
  bool await_promises = true;
};

using ScriptExecutionCompletion = base::OnceCallback<void(const std::vector<v8::Local<v8::Value>>& results)>;

void ExecuteScript(Frame& frame, ScriptExecutionRequest request, ScriptExecutionCompletion completion);

}  // namespace web
