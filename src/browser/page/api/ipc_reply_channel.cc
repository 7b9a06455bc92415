#include "src/browser/page/api/ipc_reply_channel.h"

#include <map>
#include <string>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/task/main_thread.h"
#include "engine/base/task/task_runner.h"
#include "src/binding/dictionary.h"
#include "src/binding/structured_clone.h"

namespace api {
namespace {

// The clone bytes of { error: <text> } by text. Bytes do not depend on the isolate that made them.
std::map<std::string, std::vector<uint8_t>, std::less<>>& ErrorRecords() {
  static base::NoDestructor<std::map<std::string, std::vector<uint8_t>, std::less<>>> records;
  return *records;
}

// Makes the bytes of `text`'s record when they are not there yet; needs a live isolate that is not being
// torn down. A context of its own is made when none is entered.
void PrepareErrorRecord(v8::Isolate* isolate, std::string_view text) {
  if (ErrorRecords().contains(text)) return;
  v8::HandleScope handles(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  if (context.IsEmpty()) context = v8::Context::New(isolate);
  v8::Context::Scope context_scope(context);
  binding::Dictionary record = binding::Dictionary::CreateEmpty(isolate);
  CHECK(record.Set(kIpcErrorKey, text)) << "the error record of an answer could not be made";
  ipc::CloneableMessage message;
  CHECK(binding::SerializeValue(isolate, record.GetHandle(), &message)) << "an error record did not clone";
  ErrorRecords().emplace(std::string(text),
                         std::vector<uint8_t>(message.encoded_message.begin(), message.encoded_message.end()));
}

ipc::CloneableMessage ErrorRecord(std::string_view text) {
  auto found = ErrorRecords().find(text);
  CHECK(found != ErrorRecords().end()) << "the error record of \"" << text << "\" was not prepared";
  ipc::CloneableMessage message;
  message.TakeBytes(found->second);
  message.sender_token = ipc::ProcessSenderToken();
  return message;
}

}  // namespace

std::pair<v8::Local<v8::Object>, IpcReplyChannel*> IpcReplyChannel::Create(v8::Isolate* isolate, ReplyCallback reply) {
  DCHECK_ON_MAIN_THREAD();
  // Prepared now, while a context is at hand: the channel may end without one.
  PrepareErrorRecords(isolate);
  auto* channel = new IpcReplyChannel(isolate, std::move(reply));
  v8::Local<v8::Object> wrapper;
  if (!channel->GetWrapper(isolate).ToLocal(&wrapper)) {
    delete channel;  // answers
    return {};
  }
  return {wrapper, channel};
}

void IpcReplyChannel::AnswerWithError(v8::Isolate* isolate, ReplyCallback reply, std::string_view text) {
  DCHECK_ON_MAIN_THREAD();
  if (isolate) PrepareErrorRecord(isolate, text);
  if (!ErrorRecords().contains(text)) {
    ipc::CloneableMessage empty;
    empty.sender_token = ipc::ProcessSenderToken();
    std::move(reply).Run(std::move(empty));
    return;
  }
  std::move(reply).Run(ErrorRecord(text));
}

void IpcReplyChannel::PrepareErrorRecords(v8::Isolate* isolate) {
  PrepareErrorRecord(isolate, kNeverAnsweredError);
  PrepareErrorRecord(isolate, kPageGoneError);
}

IpcReplyChannel::IpcReplyChannel(v8::Isolate* isolate, ReplyCallback reply)
    : isolate_(isolate), reply_(std::move(reply)) {}

IpcReplyChannel::~IpcReplyChannel() {
  DCHECK_ON_MAIN_THREAD();
  if (!reply_) return;
  // Collected unanswered, in the collector's second pass or at the isolate's end: the answer leaves from a
  // task of its own, outside the collector. (A runner that refuses the task is stopping with the process,
  // and the renderer with it.)
  base::OnceClosure answer = base::BindOnce(
      [](ReplyCallback reply, ipc::CloneableMessage message) { std::move(reply).Run(std::move(message)); },
      std::move(reply_), ErrorRecord(kNeverAnsweredError));
  if (base::SequencedTaskRunner::CurrentDefaultHandle::IsSet()) {
    base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(std::move(answer));
  } else {
    std::move(answer).Run();
  }
}

gin::ObjectTemplateBuilder IpcReplyChannel::GetObjectTemplateBuilder(v8::Isolate* isolate) {
  return gin::ObjectTemplateBuilder(isolate, kTypeName).SetMethod(kSendReplyMethod, &IpcReplyChannel::SendReply);
}

bool IpcReplyChannel::SendReply(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  if (!reply_) return false;
  ipc::CloneableMessage message;
  {
    // An answer that cannot be cloned is refused, not thrown: the script may answer again.
    v8::TryCatch refusal(isolate);
    if (!binding::SerializeValue(isolate, value, &message, /*enclosing_levels=*/1)) return false;  // the record
  }
  std::move(reply_).Run(std::move(message));
  return true;
}

void IpcReplyChannel::ReplyWithError(std::string_view text) {
  if (!reply_) return;
  PrepareErrorRecord(isolate_, text);
  std::move(reply_).Run(ErrorRecord(text));
}

}  // namespace api
