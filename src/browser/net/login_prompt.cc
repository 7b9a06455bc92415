/*
 * Carries one authentication challenge from the engine to a script listener, and the listener's
 * reply back through the engine's callback. The constructor packs the challenge's data into a
 * task; the task builds the script arguments and emits the event. The script's answer function and
 * the default path both end in Answer, which uses up the single callback. The task and the answer
 * function hold the prompt by weak pointer only, because its owner may destroy it between these
 * steps.
 */
#include "src/browser/net/login_prompt.h"

#include <string>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/task/task_runner.h"
#include "src/binding/dictionary.h"
#include "src/binding/event_emission.h"
#include "src/binding/http_headers_converter.h"
#include "src/binding/locker.h"
#include "src/binding/network_record_converter.h"
#include "src/binding/translated_callback.h"
#include "src/browser/app/api/app.h"
#include "src/browser/page/api/web_page.h"
#include "src/runtime/script_environment.h"

namespace browser {

// The raw `web_contents` is not kept, only its page as a weak pointer and whether it was null, so
// the task does not touch contents that may be gone by then.
LoginPrompt::LoginPrompt(const net::AuthChallengeInfo& challenge, content::WebContents* web_contents,
                         bool is_main_frame, int32_t process_id, const net::Url& url,
                         scoped_refptr<net::HttpResponseHeaders> headers, bool first_auth_attempt,
                         content::LoginAuthRequiredCallback callback)
    : callback_(std::move(callback)) {
  api::WebPage* page = api::WebPage::FromEngineContents(web_contents);
  Challenge posted{.info = challenge,
                   .page = page ? page->GetWeakPtr() : nullptr,
                   .for_page = web_contents != nullptr,
                   .is_main_frame = is_main_frame,
                   .process_id = process_id,
                   .url = url,
                   .headers = std::move(headers),
                   .first_auth_attempt = first_auth_attempt};
  // Never inside the engine's call; a prompt gone before the task emits nothing.
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(
      base::BindOnce(&LoginPrompt::OnPostedChallenge, weak_factory_.GetWeakPtr(), std::move(posted)));
}

LoginPrompt::~LoginPrompt() = default;

void LoginPrompt::OnPostedChallenge(Challenge challenge) {
  // Answering with no credentials here, rather than just returning, keeps the engine from waiting
  // on a callback that no listener could run.
  if (challenge.for_page && !challenge.page) return Answer(std::nullopt);
  v8::Isolate* isolate = runtime::GetProcessIsolate();
  binding::Locker locker(isolate);
  v8::HandleScope scope(isolate);
  // Listeners run script that may lead to this prompt's destruction; `self` is tested after the
  // event, before any member is used again.
  base::WeakPtr<LoginPrompt> self = weak_factory_.GetWeakPtr();
  v8::Local<v8::Object> wrapper;
  if (challenge.for_page) {
    wrapper = challenge.page->GetWrapper();
  } else if (!api::App::Get()->GetWrapper(isolate).ToLocal(&wrapper)) {
    return Answer(std::nullopt);
  }
  v8::Local<v8::Context> context;
  if (wrapper.IsEmpty() || !wrapper->GetCreationContext().ToLocal(&context)) return Answer(std::nullopt);
  v8::Context::Scope context_scope(context);

  binding::Dictionary details = binding::Dictionary::CreateEmpty(isolate);
  details.Set("href", challenge.url.spec());
  details.Set("procId", challenge.process_id);
  details.Set("topFrame", challenge.is_main_frame);
  details.Set("initialTry", challenge.first_auth_attempt);
  details.Set("responseHeaders", challenge.headers);
  // Script may keep this function longer than the prompt lives; through the weak pointer a late
  // call then does nothing.
  v8::Local<v8::Function> answer = binding::CreateFunctionFromCallback(
      isolate, base::BindRepeating(&LoginPrompt::AnswerFromScript, weak_factory_.GetWeakPtr()), /*one_time=*/true);
  bool prevented;
  if (challenge.for_page) {
    prevented = binding::EmitPreventableEvent(isolate, challenge.page.get(), kAuthenticateEvent,
                                              v8::Local<v8::Value>(details.GetHandle()), challenge.info,
                                              v8::Local<v8::Value>(answer));
  } else {
    prevented = binding::EmitPreventableEvent(
        isolate, api::App::Get(), kAuthenticateEvent, v8::Local<v8::Value>(v8::Null(isolate)),
        v8::Local<v8::Value>(details.GetHandle()), challenge.info, v8::Local<v8::Value>(answer));
  }
  // Whoever wants to answer later says so by preventing the default.
  if (self && !prevented) Answer(std::nullopt);
}

// Both arguments are checked before either is read, so there are no half-filled credentials. With
// `first` 0, answer('ada') gives 1 - 0 = 1, below 2, and answers with none; two empty strings
// still count as credentials.
void LoginPrompt::AnswerFromScript(binding::CallArguments* args) {
  std::optional<net::AuthCredentials> credentials;
  const int first = args->next_index();
  if (args->Length() - first >= 2 && args->Argument(first)->IsString() && args->Argument(first + 1)->IsString()) {
    credentials.emplace();
    args->GetNext(&credentials->username);
    args->GetNext(&credentials->password);
  }
  Answer(std::move(credentials));
}

// Running the callback as an rvalue empties `callback_`, so a later call falls through. A listener
// that answers during the event without preventing the default therefore keeps its credentials:
// the default answer that follows finds nothing to run.
void LoginPrompt::Answer(std::optional<net::AuthCredentials> credentials) {
  // The owner may destroy the prompt inside the callback.
  if (callback_) std::move(callback_).Run(std::move(credentials));
}

}  // namespace browser
