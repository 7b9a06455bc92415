/*
 * Turns a script's readable stream into a response body, one chunk at a time. StartStreamResponse
 * picks the stream out of the answer and creates the loader; Start sends the head and subscribes
 * to the stream's events. A readable event leads to PullChunk, which reads a chunk and writes it
 * to the pipe, and OnChunkWritten pulls the next until a read gives null. Ends, errors and
 * disconnects meet in CompleteOrDefer, which deletes the object, or waits while reading_ or
 * writing_ is set.
 */
#include "src/browser/protocol/script_stream_loader.h"

#include <node.h>

#include <span>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/gin/converter.h"
#include "engine/ipc/bytes_data_source.h"
#include "engine/ipc/data_pipe.h"
#include "engine/net/net_errors.h"
#include "src/binding/call_arguments.h"
#include "src/binding/dictionary.h"
#include "src/binding/event_emission.h"
#include "src/binding/locker.h"
#include "src/binding/translated_callback.h"
#include "src/browser/protocol/custom_scheme_loader_factory.h"

namespace browser {
namespace {

constexpr char kEndEvent[] = "end";
constexpr char kErrorEvent[] = "error";
constexpr char kReadableEvent[] = "readable";

}  // namespace

// static
bool ScriptStreamLoader::IsStream(v8::Isolate* isolate, v8::Local<v8::Value> candidate) {
  // Judged by shape: an object with both methods as functions passes. A property whose getter
  // throws gives no value and fails the test.
  if (!candidate->IsObject()) return false;
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  for (const char* name : {kListenMethod, kUnlistenMethod}) {
    v8::Local<v8::Value> method;
    if (!candidate.As<v8::Object>()->Get(context, gin::StringToV8(isolate, name)).ToLocal(&method) ||
        !method->IsFunction()) {
      return false;
    }
  }
  return true;
}

// static
void ScriptStreamLoader::StartStreamResponse(v8::Isolate* isolate, v8::Local<v8::Object> answer,
                                             ipc::PendingReceiver<net::UrlLoader> loader,
                                             ipc::PendingRemote<net::UrlLoaderClient> client,
                                             net::UrlResponseHead head) {
  v8::Local<v8::Object> candidate = answer;
  v8::Local<v8::Value> data;
  // The stream is the data field when there is one, else the answer itself. Data of null gives an
  // empty body that succeeds; data of 5 fails the load.
  if (binding::Dictionary(isolate, answer).Get("data", &data)) {
    if (data->IsNullOrUndefined()) {
      ipc::DataPipeProducerHandle producer;
      ipc::DataPipeConsumerHandle consumer;
      if (ipc::CreateDataPipe(nullptr, producer, consumer) != ipc::Result::kOk) {
        return CompleteUrlLoad(std::move(client), net::UrlLoaderCompletionStatus(net::ERR_INSUFFICIENT_RESOURCES));
      }
      ipc::Remote<net::UrlLoaderClient> remote(std::move(client));
      remote->OnReceiveResponse(std::move(head), std::move(consumer), std::nullopt);
      // Closing the write end with nothing written gives the reader a body of zero bytes.
      producer.reset();
      remote->OnComplete(net::UrlLoaderCompletionStatus(net::OK));
      return;
    }
    if (!data->IsObject()) return CompleteUrlLoad(std::move(client), net::UrlLoaderCompletionStatus(net::ERR_FAILED));
    candidate = data.As<v8::Object>();
  }
  if (!IsStream(isolate, candidate)) {
    return CompleteUrlLoad(std::move(client), net::UrlLoaderCompletionStatus(net::ERR_FAILED));
  }
  (new ScriptStreamLoader(std::move(loader), std::move(client), isolate, candidate))->Start(std::move(head));
}

ScriptStreamLoader::ScriptStreamLoader(ipc::PendingReceiver<net::UrlLoader> loader,
                                       ipc::PendingRemote<net::UrlLoaderClient> client, v8::Isolate* isolate,
                                       v8::Local<v8::Object> stream)
    : client_(std::move(client)), isolate_(isolate), stream_(isolate, stream) {
  if (loader.is_valid()) {
    loader_.Bind(std::move(loader));
    loader_.set_disconnect_handler(base::BindOnce(&ScriptStreamLoader::CompleteOrDefer, weak_factory_.GetWeakPtr(),
                                                  static_cast<int>(net::ERR_FAILED)));
  }
  node::AddEnvironmentCleanupHook(isolate_, &ScriptStreamLoader::OnEnvironmentGone, this);
}

ScriptStreamLoader::~ScriptStreamLoader() {
  // Without this the environment's cleanup would call into a freed object.
  node::RemoveEnvironmentCleanupHook(isolate_, &ScriptStreamLoader::OnEnvironmentGone, this);
  binding::Locker locker(isolate_);
  v8::HandleScope handle_scope(isolate_);
  // Listeners go before destroy is called: their weak pointers still work in this body, so an
  // event raised by destroy would re-enter and delete the object a second time.
  for (auto& [event, listener] : listeners_) {
    v8::Local<v8::Value> arguments[] = {gin::StringToV8(isolate_, event), listener.Get(isolate_)};
    CallStream(kUnlistenMethod, 2, arguments);
  }
  if (!ended_) CallStream("destroy", 0, nullptr);
}

// static
void ScriptStreamLoader::OnEnvironmentGone(void* loader) {
  auto* self = static_cast<ScriptStreamLoader*>(loader);
  // Cleared so that CompleteOrDefer ends the load now: the script environment is going, and a
  // deferred end might not come.
  self->reading_ = self->writing_ = false;
  self->CompleteOrDefer(net::ERR_FAILED);
}

void ScriptStreamLoader::Start(net::UrlResponseHead head) {
  ipc::DataPipeProducerHandle producer;
  ipc::DataPipeConsumerHandle consumer;
  if (ipc::CreateDataPipe(nullptr, producer, consumer) != ipc::Result::kOk) {
    CompleteOrDefer(net::ERR_INSUFFICIENT_RESOURCES);
    return;
  }
  producer_ = std::make_unique<ipc::DataPipeProducer>(std::move(producer));
  // The head goes out before a listener exists, because an event raised while subscribing can
  // complete the load, and the client must have its response first.
  client_->OnReceiveResponse(std::move(head), std::move(consumer), std::nullopt);
  base::WeakPtr<ScriptStreamLoader> alive = weak_factory_.GetWeakPtr();
  // End and error come before readable, so that they are in place once reading starts. Subscribing
  // runs script that may delete this object, hence the checks of alive.
  Subscribe(kEndEvent, &ScriptStreamLoader::OnEnd);
  if (alive) Subscribe(kErrorEvent, &ScriptStreamLoader::OnError);
  if (alive) Subscribe(kReadableEvent, &ScriptStreamLoader::OnReadable);
}

void ScriptStreamLoader::Subscribe(const char* event, void (ScriptStreamLoader::*handler)()) {
  binding::Locker locker(isolate_);
  v8::HandleScope handle_scope(isolate_);
  v8::Local<v8::Object> stream = stream_.Get(isolate_);
  v8::Local<v8::Context> context;
  if (!stream->GetCreationContext().ToLocal(&context)) return;
  v8::Context::Scope context_scope(context);
  // The listener holds a weak pointer, so a stream that keeps it longer than the loader lives
  // calls nothing.
  v8::Local<v8::Function> listener = binding::CreateFunctionFromCallback(
      isolate_,
      base::BindRepeating(
          [](base::WeakPtr<ScriptStreamLoader> loader, void (ScriptStreamLoader::*handler)(), binding::CallArguments*) {
            if (loader) (loader.get()->*handler)();
          },
          weak_factory_.GetWeakPtr(), handler),
      /*one_time=*/false);
  // Stored before the call, so that the destructor can unsubscribe this same function even when it
  // runs inside that call.
  listeners_[event].Reset(isolate_, listener);
  v8::Local<v8::Value> arguments[] = {gin::StringToV8(isolate_, event), listener};
  CallStream(kListenMethod, 2, arguments);
}

void ScriptStreamLoader::OnEnd() {
  // Keeps the destructor from calling destroy on a stream that is over; OnError does the same.
  ended_ = true;
  CompleteOrDefer(net::OK);
}

void ScriptStreamLoader::OnError() {
  ended_ = true;
  CompleteOrDefer(net::ERR_FAILED);
}

void ScriptStreamLoader::OnReadable() {
  if (!readable_) {
    // Marked first: a read that finds the stream empty clears it again, and the next event pulls.
    readable_ = true;
    PullChunk();
    return;
  }
  // An event during a read is remembered, as that read may already have found nothing. During a
  // write it needs no note: OnChunkWritten pulls again.
  if (reading_) readable_again_ = true;
}

void ScriptStreamLoader::PullChunk() {
  base::WeakPtr<ScriptStreamLoader> alive = weak_factory_.GetWeakPtr();
  while (true) {
    if (reading_) return;
    // Set before script runs: an end or error raised inside read is then deferred instead of
    // deleting the object under the call.
    reading_ = true;
    binding::Locker locker(isolate_);
    v8::HandleScope handle_scope(isolate_);
    v8::Local<v8::Value> chunk = CallStream("read", 0, nullptr);
    if (!alive) return;
    std::span<const uint8_t> bytes;
    if (chunk->IsArrayBufferView()) {
      v8::Local<v8::ArrayBufferView> view = chunk.As<v8::ArrayBufferView>();
      // The chunk's own bytes, kept alive and unchanged by the handle until the write ends.
      bytes = std::span<const uint8_t>(static_cast<const uint8_t*>(view->Buffer()->Data()) + view->ByteOffset(),
                                       view->ByteLength());
      chunk_.Reset(isolate_, chunk);
    } else if (chunk->IsString()) {
      // Held in a member because the write may use the bytes after this function has returned.
      binding::Converter<std::string>::FromScript(isolate_, chunk, &text_chunk_);
      bytes = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text_chunk_.data()), text_chunk_.size());
    } else if (!chunk->IsNull()) {
      // An object-mode chunk has no bytes: dropping it would lose data silently.
      reading_ = false;
      CompleteOrDefer(net::ERR_FAILED);
      return;
    }
    reading_ = false;
    if (chunk->IsNull()) {
      // A readable event came during the reading, so null may be out of date: the loop reads once
      // more, as no further event need follow.
      if (readable_again_) {
        readable_again_ = false;
        continue;
      }
      readable_ = false;
      if (completion_pending_) CompleteOrDefer(pending_error_);
      return;
    }
    total_ += static_cast<int64_t>(bytes.size());
    writing_ = true;
    producer_->WriteAndKeepOpen(std::make_unique<ipc::BytesDataSource>(bytes),
                                base::BindOnce(&ScriptStreamLoader::OnChunkWritten, weak_factory_.GetWeakPtr()));
    return;
  }
}

void ScriptStreamLoader::OnChunkWritten(ipc::Result result) {
  writing_ = false;
  {
    binding::Locker locker(isolate_);
    chunk_.Reset();
  }
  // Looked at before pulling, so a load that has already ended reads no further chunk.
  if (completion_pending_) return CompleteOrDefer(pending_error_);
  if (result != ipc::Result::kOk) return CompleteOrDefer(net::ERR_FAILED);
  if (readable_) return PullChunk();
  CompleteOrDefer(net::ERR_FAILED);
}

// Callers must return at once, since the object may be gone. While a read or write runs, a later
// call replaces the stored code: if end stores OK during a write and the page's loader then drops,
// the load completes with -2 once the write is over.
void ScriptStreamLoader::CompleteOrDefer(int net_error) {
  if (reading_ || writing_) {
    completion_pending_ = true;
    pending_error_ = net_error;
    return;
  }
  net::UrlLoaderCompletionStatus status(net_error);
  status.decoded_body_length = total_;
  if (client_.is_bound()) client_->OnComplete(status);
  delete this;
}

// Takes no lock itself: callers hold the locker and a handle scope, into which the result is
// escaped.
v8::Local<v8::Value> ScriptStreamLoader::CallStream(const char* method, int argument_count,
                                                    v8::Local<v8::Value>* arguments) {
  v8::EscapableHandleScope scope(isolate_);
  v8::Local<v8::Object> stream = stream_.Get(isolate_);
  v8::Local<v8::Context> context;
  // False and not null: PullChunk would take null for a drained stream and wait, while false fails
  // the load.
  if (!stream->GetCreationContext().ToLocal(&context)) return v8::False(isolate_);
  v8::Context::Scope context_scope(context);
  return scope.Escape(binding::CallMethodWithArgs(isolate_, stream, method, arguments, argument_count));
}

}  // namespace browser
