/*
 * Feeds a request body from script into a data pipe, one chunk at a time. GetSize stores the size
 * callback, StartReading takes the pipe and calls the body function, and each Push copies its
 * bytes into chunk_ for WriteChunk to move as the pipe has room. A posted OnPushWritten then
 * settles the promise and carries out a close that came meanwhile. The stored size callback
 * doubles as the sign that the upload is live, so Push works only after both service calls and
 * before End.
 */
#include "src/common/api/chunked_upload_source.h"

#include <span>
#include <string>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/task_runner.h"
#include "src/binding/event_emission.h"
#include "src/binding/locker.h"
#include "src/binding/script_function_call.h"

namespace api {
namespace {

// The pipe's words for why a write failed.
const char* PipeResultText(ipc::Result result) {
  switch (result) {
    case ipc::Result::kFailedPrecondition:
      return "the network service closed the body's pipe";
    case ipc::Result::kInvalidArgument:
      return "the body's pipe is not valid";
    default:
      return "the body's pipe failed";
  }
}

}  // namespace

// static
gin::Handle<ChunkedUploadSource> ChunkedUploadSource::Create(v8::Isolate* isolate,
                                                             ipc::PendingReceiver<net::ChunkedDataPipeGetter> receiver,
                                                             v8::Local<v8::Function> body_function) {
  return gin::CreateHandle(isolate, std::unique_ptr<ChunkedUploadSource>(
                                        new ChunkedUploadSource(isolate, std::move(receiver), body_function)));
}

ChunkedUploadSource::ChunkedUploadSource(v8::Isolate* isolate,
                                         ipc::PendingReceiver<net::ChunkedDataPipeGetter> receiver,
                                         v8::Local<v8::Function> body_function)
    : isolate_(isolate), body_function_(isolate, body_function) {
  DCHECK_ON_MAIN_THREAD();
  receiver_.Bind(std::move(receiver));
}

ChunkedUploadSource::~ChunkedUploadSource() = default;

gin::ObjectTemplateBuilder ChunkedUploadSource::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  return gin::Wrappable<ChunkedUploadSource>::GetObjectTemplateBuilder(isolate)
      .SetMethod("push", &ChunkedUploadSource::Push)
      .SetMethod("close", &ChunkedUploadSource::Close);
}

void ChunkedUploadSource::GetSize(GetSizeCallback callback) { size_callback_ = std::move(callback); }

void ChunkedUploadSource::StartReading(ipc::DataPipeProducerHandle pipe) {
  if (body_function_.IsEmpty()) {
    LOG(ERROR) << kLateStartLog;
    return;  // the pipe closes as it goes
  }
  producer_ = std::move(pipe);
  // Set before the script runs, so a push made inside the body function can already be resumed by
  // a notice. The weak pointer turns a notice that outlives the source into a no-op.
  producer_.SetWritableCallback(base::BindRepeating(&ChunkedUploadSource::WriteChunk, weak_factory_.GetWeakPtr()));

  binding::Locker locker(isolate_);
  v8::HandleScope scope(isolate_);
  v8::Local<v8::Object> wrapper;
  if (!GetWrapper(isolate_).ToLocal(&wrapper)) return;
  v8::Local<v8::Function> function = body_function_.Get(isolate_);
  v8::Local<v8::Context> context;
  if (!function->GetCreationContext().ToLocal(&context)) return;
  // This call comes from the service, not from script, so the function's own creation context is
  // entered for it.
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Value> argument = wrapper;
  // What the function returns (a promise, mostly) is its own affair; a throw is the runtime's uncaught error.
  binding::CallFunctionWithArgs(isolate_, context->Global(), function, &argument, 1);
}

v8::Local<v8::Promise> ChunkedUploadSource::Push(v8::Isolate* isolate, v8::Local<v8::Value> chunk) {
  binding::Promise<void> promise(isolate);
  v8::Local<v8::Promise> handle = promise.GetHandle();
  if (!chunk->IsArrayBufferView()) {
    promise.RejectWithErrorMessage(kNotAViewMessage);
    return handle;
  }
  // There is one chunk_ and one push_promise_, and a second push would overwrite both.
  if (writing_) {
    promise.RejectWithErrorMessage(kPushInFlightMessage);
    return handle;
  }
  if (!size_callback_ || !producer_.is_valid()) {
    promise.RejectWithErrorMessage(kUploadNotReadingMessage);
    return handle;
  }
  v8::Local<v8::ArrayBufferView> view = chunk.As<v8::ArrayBufferView>();
  chunk_.resize(view->ByteLength());
  // The bytes are copied, so the script may reuse its view at once. An empty view is accepted:
  // WriteChunk skips its loop and the promise resolves from the task.
  if (!chunk_.empty()) view->CopyContents(chunk_.data(), chunk_.size());
  chunk_written_ = 0;
  // Counted before the write. A failed write ends the source without sending a size, so a reported
  // total covers only chunks that went in whole.
  bytes_pushed_ += chunk_.size();
  writing_ = true;
  write_ended_ = false;
  push_promise_.emplace(std::move(promise));
  WriteChunk();
  return handle;
}

void ChunkedUploadSource::WriteChunk() {
  // A writable notice can arrive with no chunk in flight, or after the last byte went in but
  // before its settlement ran. Going on would post a second settlement for the same promise.
  if (!writing_ || write_ended_) return;
  ipc::Result result = ipc::Result::kOk;
  // If the pipe takes 4 bytes of a 10-byte chunk and then asks to wait, chunk_written_ stays 4 and
  // the next notice continues from byte 4.
  while (chunk_written_ < chunk_.size()) {
    size_t written = 0;
    result = producer_.WriteData(std::span<const uint8_t>(chunk_).subspan(chunk_written_), &written);
    if (result == ipc::Result::kShouldWait) return;  // the writable notice comes back here
    if (result != ipc::Result::kOk) break;
    chunk_written_ += written;
  }
  // Settled from a task, as a pipe write completes: the push stays in flight until then.
  write_ended_ = true;
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce(&ChunkedUploadSource::OnPushWritten, weak_factory_.GetWeakPtr(), result));
}

void ChunkedUploadSource::OnPushWritten(ipc::Result result) {
  // Cleared before the Close below, which would otherwise only defer itself again.
  writing_ = false;
  chunk_.clear();
  // The promise is moved out and settled last, so a script that resumes from it finds the source
  // ready for the next push or already ended.
  std::optional<binding::Promise<void>> promise = std::move(push_promise_);
  push_promise_.reset();
  if (result != ipc::Result::kOk) {
    End();
  } else if (close_after_write_) {
    Close();
  }
  binding::Locker locker(isolate_);
  v8::HandleScope scope(isolate_);
  if (result == ipc::Result::kOk) {
    promise->Resolve();
  } else {
    promise->RejectWithErrorMessage(std::string(kWriteFailedPrefix) + PipeResultText(result));
  }
}

void ChunkedUploadSource::Close() {
  // A second close, or one after a failed write, finds no callback and does nothing.
  if (!size_callback_) return;
  // A chunk still going in would be cut off by the end: the end waits for it.
  if (writing_) {
    close_after_write_ = true;
    return;
  }
  // Runs before End, which would drop the callback unanswered. Pushes of 2 and 3 bytes report 5.
  std::move(size_callback_).Run(0, bytes_pushed_);
  End();
}

void ChunkedUploadSource::End() {
  body_function_.Reset();
  producer_.reset();
  receiver_.reset();
  size_callback_.Reset();
}

}  // namespace api
