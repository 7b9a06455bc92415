/*
 * Runs a list of sources in one world of a frame and hands their values to a completion, waiting
 * for promises when asked. ExecuteScript records the options and makes a ScriptRun, which starts
 * at once or from a task, fills one result slot per source and counts the promises still pending.
 * The last settlement, or the loss of the context or frame, leads to Finish, which deletes the
 * run. Script can cause that loss at any time, so a weak pointer must be checked after running it
 * and before touching members.
 */
#include "engine/renderer/web/script_execution.h"

#include <map>
#include <memory>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/task/task_runner.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_observer.h"

namespace web {
namespace {

// One request from its start to its completion; it deletes itself after calling the completion. It watches
// the frame, so that a request whose world or frame goes first still completes, once, and frees its state.
class ScriptRun final : public FrameObserver {
 public:
  ScriptRun(Frame& frame, ScriptExecutionRequest request, ScriptExecutionCompletion completion)
      : frame_(&frame), request_(std::move(request)), completion_(std::move(completion)), id_(next_id_++) {
    Runs()[id_] = this;
    frame_->AddObserver(this);
  }
  ScriptRun(const ScriptRun&) = delete;
  ScriptRun& operator=(const ScriptRun&) = delete;
  ~ScriptRun() override {
    Runs().erase(id_);
    if (frame_) frame_->RemoveObserver(this);
  }

  base::WeakPtr<ScriptRun> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

  void Start() {
    v8::Isolate* isolate = frame_->script_contexts().isolate();
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = frame_->script_contexts().ContextForWorld(request_.world_id);
    if (context.IsEmpty()) return Finish(/*completed=*/false);
    context_.Reset(isolate, context);
    v8::Context::Scope context_scope(context);
    // Slots are made up front so that results stay aligned with the sources: if the second of
    // three throws, the completion gets a value, an empty handle and a value.
    results_.resize(request_.sources.size());
    auto alive = GetWeakPtr();
    for (size_t index = 0; index < request_.sources.size(); ++index) {
      v8::Local<v8::Value> value = RunSource(context, request_.sources[index]);
      // A source may end the frame or release its world, which completes this run.
      if (!alive) return;
      if (value.IsEmpty()) continue;
      if (request_.await_promises && value->IsPromise()) {
        Await(context, index, value.As<v8::Promise>());
        if (!alive) return;
        continue;
      }
      results_[index].Reset(isolate, value);
    }
    started_ = true;
    // With promises pending, Start returns without completing, even for synchronous timing;
    // OnSettled then finishes the run.
    if (awaiting_ == 0) Finish(/*completed=*/true);
  }

 private:
  // The live runs by id. Promise callbacks can outlast a run, so they carry the id and look it up
  // here instead of holding a pointer.
  static std::map<uint64_t, ScriptRun*>& Runs() {
    static std::map<uint64_t, ScriptRun*> runs;
    return runs;
  }

  v8::Local<v8::Value> RunSource(v8::Local<v8::Context> context, const ScriptSource& source) {
    v8::Isolate* isolate = context->GetIsolate();
    v8::EscapableHandleScope scope(isolate);
    // Holds whatever compiling or running the source throws, so the exception does not reach the
    // caller and the next source still runs.
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::String> code;
    v8::Local<v8::String> name;
    if (!v8::String::NewFromTwoByte(isolate, reinterpret_cast<const uint16_t*>(source.code.data()),
                                    v8::NewStringType::kNormal, static_cast<int>(source.code.size()))
             .ToLocal(&code) ||
        !v8::String::NewFromUtf8(isolate, source.url.spec().c_str()).ToLocal(&name)) {
      return {};
    }
    v8::ScriptOrigin origin(isolate, name);
    v8::Local<v8::Script> script;
    v8::Local<v8::Value> value;
    if (!v8::Script::Compile(context, code, &origin).ToLocal(&script) || !script->Run(context).ToLocal(&value)) {
      return {};
    }
    return scope.Escape(value);
  }

  // The promise's settlement fills the slot; functions find the run again by its id, so that a run that went
  // meanwhile is simply not found.
  void Await(v8::Local<v8::Context> context, size_t index, v8::Local<v8::Promise> promise) {
    v8::Isolate* isolate = context->GetIsolate();
    v8::Local<v8::Array> data = v8::Array::New(isolate, 2);
    if (!data->Set(context, 0, v8::Number::New(isolate, static_cast<double>(id_))).FromMaybe(false) ||
        !data->Set(context, 1, v8::Number::New(isolate, static_cast<double>(index))).FromMaybe(false)) {
      // Nothing has been counted yet, so leaving here keeps the slot empty without making the run
      // wait.
      return;
    }
    v8::Local<v8::Function> fulfilled;
    v8::Local<v8::Function> rejected;
    if (!v8::Function::New(context, &OnSettled<true>, data).ToLocal(&fulfilled) ||
        !v8::Function::New(context, &OnSettled<false>, data).ToLocal(&rejected)) {
      return;
    }
    // Counted before the callbacks are attached and taken back if attaching fails, since no
    // settlement would then arrive to lower the count.
    ++awaiting_;
    if (promise->Then(context, fulfilled, rejected).IsEmpty()) --awaiting_;
  }

  template <bool kFulfilled>
  static void OnSettled(const v8::FunctionCallbackInfo<v8::Value>& info) {
    v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
    v8::Local<v8::Array> data = info.Data().As<v8::Array>();
    v8::Local<v8::Value> id;
    v8::Local<v8::Value> index;
    if (!data->Get(context, 0).ToLocal(&id) || !data->Get(context, 1).ToLocal(&index)) return;
    auto it = Runs().find(static_cast<uint64_t>(id.As<v8::Number>()->Value()));
    if (it == Runs().end()) return;
    ScriptRun* run = it->second;
    // A rejection leaves the slot empty but still counts as settled below.
    if (kFulfilled)
      run->results_[static_cast<size_t>(index.As<v8::Number>()->Value())].Reset(info.GetIsolate(), info[0]);
    // A promise may settle while later sources have yet to run: the count goes from 1 to 0, but
    // `started_` is still false, so the run goes on and Start does the finishing.
    if (--run->awaiting_ == 0 && run->started_) run->Finish(/*completed=*/true);
  }

  void WillReleaseScriptContext(v8::Local<v8::Context> context, int world_id) override {
    // Until Start has stored a context the handle is empty and matches nothing, so a release
    // before then leaves a posted run in place; it asks for the world's context when its task
    // runs.
    if (world_id == request_.world_id && context_.Get(context->GetIsolate()) == context) Finish(/*completed=*/false);
  }
  void OnFrameDestroyed() override {
    // Unregisters and clears the pointer first, so that the destructor, reached through Finish,
    // does not touch the frame again.
    frame_->RemoveObserver(this);
    frame_ = nullptr;
    Finish(/*completed=*/false);
  }

  void Finish(bool completed) {
    v8::Isolate* isolate = v8::Isolate::GetCurrent();
    v8::HandleScope handle_scope(isolate);
    std::vector<v8::Local<v8::Value>> values;
    if (completed) {
      for (const v8::Global<v8::Value>& result : results_) values.push_back(result.Get(isolate));
    }
    // The completion is moved out and the run deleted before the call, so whatever the completion
    // does to the frame can no longer reach this run. The values survive the deletion because the
    // local handles in this scope keep them alive.
    ScriptExecutionCompletion completion = std::move(completion_);
    delete this;
    std::move(completion).Run(values);
  }

  inline static uint64_t next_id_ = 1;
  Frame* frame_;
  ScriptExecutionRequest request_;
  ScriptExecutionCompletion completion_;
  const uint64_t id_;
  v8::Global<v8::Context> context_;
  std::vector<v8::Global<v8::Value>> results_;
  int awaiting_ = 0;
  bool started_ = false;
  base::WeakPtrFactory<ScriptRun> weak_factory_{this};
};

}  // namespace

void ExecuteScript(Frame& frame, ScriptExecutionRequest request, ScriptExecutionCompletion completion) {
  // Has to come before the request is moved into the run, which empties `sources` and would make
  // the recorded count 0.
  frame.set_last_script_execution_options({
      .world_id = request.world_id,
      .source_count = request.sources.size(),
      .user_gesture = request.user_gesture,
      .timing = request.timing,
      .load_event_blocking = request.load_event_blocking,
      .back_forward_cache_option = request.back_forward_cache_option,
      .want_result = request.want_result,
      .await_promises = request.await_promises,
  });
  const bool synchronous = request.timing == EvaluationTiming::kSynchronous;
  auto* run = new ScriptRun(frame, std::move(request), std::move(completion));
  if (synchronous) return run->Start();
  // Bound weakly: if the frame goes before the task runs, the run has already completed and been
  // deleted, and the task does nothing.
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce(&ScriptRun::Start, run->GetWeakPtr()));
}

}  // namespace web
