#pragma once

// The answer of one invoke or synchronous message of a page, held for the main script: the event object of
// the message carries the channel, and the script answers through its one method, once.
//
// Every message whose answer reached a channel is answered exactly once: by the script (the first reply that
// can be cloned), or with an error record { error: <text> } when the page went away or the channel goes
// unanswered. Error records are made without script: their bytes are prepared while a context is at hand, so
// a channel collected by the garbage collector, or answered while its page is torn down, still answers.
//
// Main thread only.

#include <v8.h>

#include <string_view>
#include <utility>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "engine/ipc/cloneable_message.h"
#include "src/common/page_ipc/browser_api.h"

namespace api {

// The key of an error answer, and the reasons it gives.
inline constexpr const char* kIpcErrorKey = page_ipc::kAnswerErrorKey;
inline constexpr char kPageGoneError[] = "The page has been closed.";
inline constexpr char kNeverAnsweredError[] = "Reply was never sent";

class IpcReplyChannel : public gin::Wrappable<IpcReplyChannel> {
 public:
  static inline gin::WrapperInfo kWrapperInfo;
  static constexpr char kTypeName[] = "ReplyChannel";
  static constexpr char kSendReplyMethod[] = "sendReply";

  using ReplyCallback = base::OnceCallback<void(ipc::CloneableMessage)>;

  // A channel holding `reply` and its script object, made in the current context; a null channel when the
  // object cannot be made, after `reply` was answered with kNeverAnsweredError.
  static std::pair<v8::Local<v8::Object>, IpcReplyChannel*> Create(v8::Isolate* isolate, ReplyCallback reply);

  // Answers `reply` with the error record of `text` (one of the two reasons above), with or without a
  // script context. `isolate` may be null once the records are prepared; before that, a null isolate answers
  // with an empty message (which reads as null), still exactly once.
  static void AnswerWithError(v8::Isolate* isolate, ReplyCallback reply, std::string_view text);
  // Makes the error records while a live isolate is at hand (every page does when it is made).
  static void PrepareErrorRecords(v8::Isolate* isolate);

  ~IpcReplyChannel() override;

  // gin::Wrappable:
  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override;
  const char* GetTypeName() override { return kTypeName; }

  // Sends `value` as the answer. False, with nothing sent, when the channel has answered already, or when
  // `value` cannot be cloned (a later reply may still answer).
  bool SendReply(v8::Isolate* isolate, v8::Local<v8::Value> value);
  // Answers with the error record of `text` unless answered already. Needs no script context.
  void ReplyWithError(std::string_view text);

  bool answered() const { return !reply_; }
  // Destroys the answer unrun, as a channel that loses its message does (test controls only).
  void DropAnswerForTesting() { reply_.Reset(); }
  base::WeakPtr<IpcReplyChannel> GetWeakPtr() { return weak_factory_.GetWeakPtr(); }

 private:
  IpcReplyChannel(v8::Isolate* isolate, ReplyCallback reply);

  v8::Isolate* const isolate_;
  ReplyCallback reply_;
  base::WeakPtrFactory<IpcReplyChannel> weak_factory_{this};
};

}  // namespace api
