/*
 * Turns script functions into the native handler callbacks that a session's handlers are made of.
 * Each `Convert...Handler` checks that the value is a function and binds it, in a shared holder,
 * to the matching `Run...` function, which converts the native arguments and calls the script.
 * Certificate, permission-request and pairing handlers answer through a reply function backed by a
 * `PendingReply`, so they may answer after returning. Permission checks, device grants and the USB
 * filter use the script's return value at once, and screen capture hands its reply callback
 * straight to the script.
 */
#include "src/browser/session/api/session_callbacks.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/net/net_errors.h"
#include "src/binding/certificate_converter.h"
#include "src/binding/closure_converter.h"
#include "src/binding/content_record_converter.h"
#include "src/binding/converter.h"
#include "src/binding/ref_counted_persistent.h"
#include "src/binding/translated_callback.h"
#include "src/binding/url_converter.h"
#include "src/binding/value_converter.h"
#include "src/browser/page/api/frame_converters.h"

namespace api {
namespace {

using FunctionHolder = scoped_refptr<binding::RefCountedPersistent<v8::Function>>;
using Arguments = std::vector<v8::Local<v8::Value>>;

// A request's native reply, shared by the script's reply function and the call that made it: the first answer
// runs it; when every holder has gone without one, it runs with the safe answer.
template <typename T>
class PendingReply : public base::RefCounted<PendingReply<T>> {
 public:
  // `safe_answer` is a callback rather than a value, so that the answer is built only when it is
  // needed.
  PendingReply(base::OnceCallback<void(T)> reply, base::RepeatingCallback<T()> safe_answer)
      : reply_(std::move(reply)), safe_answer_(std::move(safe_answer)) {}
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void Answer(T value) {
    // Moving the callback out empties `reply_` before it runs, so a later answer, even one made
    // from inside the reply, does nothing. After `Answer(0)`, for instance, a following
    // `AnswerSafely` has no effect.
    if (reply_) std::move(reply_).Run(std::move(value));
  }
  void AnswerSafely() { Answer(safe_answer_.Run()); }

 private:
  friend class base::RefCounted<PendingReply<T>>;
  // Private, so that only the reference count can end the object. If an answer was given, `reply_`
  // is already empty and this call does nothing.
  ~PendingReply() { AnswerSafely(); }

  base::OnceCallback<void(T)> reply_;
  const base::RepeatingCallback<T()> safe_answer_;
};

// The one-time script function that answers `pending` with its argument converted to `Script` and then to the
// reply's type by `to_native`.
template <typename Script, typename T>
v8::Local<v8::Function> MakeReplyFunction(v8::Isolate* isolate, scoped_refptr<PendingReply<T>> pending,
                                          T (*to_native)(Script)) {
  // The bound reference keeps the pending reply alive for as long as the script function exists. A
  // handler may therefore store the function and answer later, and if the function is collected
  // unused, its reference goes and the safe answer can follow.
  return binding::WrapNativeCallback(
      isolate, base::BindRepeating([](const scoped_refptr<PendingReply<T>>& pending, T (*to_native)(Script),
                                      Script value) { pending->Answer(to_native(std::move(value))); },
                                   std::move(pending), to_native));
}

content::PermissionStatus StatusOf(binding::InvertedBool answer) {
  return static_cast<content::PermissionStatus>(answer.status);
}
// Passes the code through unchanged; it exists because `MakeReplyFunction` needs a conversion
// function for every reply type.
int32_t CodeOf(int32_t code) { return code; }
base::Value::Dict DictionaryOf(base::Value::Dict response) { return response; }

// This and the next two are the safe answers, one for each reply type: permission denied,
// `net::ERR_FAILED`, and a pairing response with `confirmed` set to false.
content::PermissionStatus Denied() { return content::PermissionStatus::kDenied; }
int32_t Failed() { return net::ERR_FAILED; }
base::Value::Dict Refused() {
  base::Value::Dict refusal;
  refusal.Set("confirmed", false);
  return refusal;
}

bool ToBoolean(v8::Isolate* isolate, v8::Local<v8::Value> result) {
  bool answer = false;
  // An empty result, which is what a throw leaves, and a value that cannot be converted both count
  // as false, so a failing handler never grants anything.
  return !result.IsEmpty() && binding::Converter<bool>::FromScript(isolate, result, &answer) && answer;
}

FunctionHolder HoldFunction(v8::Isolate* isolate, v8::Local<v8::Value> value) {
  // `As` does not convert, so the caller must have checked that the value is a function, as
  // `ConvertHandler` does.
  return binding::RefCountedPersistent<v8::Function>::Create(isolate, value.As<v8::Function>());
}

// The once callback a handler is called with, as the pending reply it becomes; the call keeps a reference
// while it runs, so that a throw before any answer gives the safe answer as the call ends.
template <typename T>
scoped_refptr<PendingReply<T>> Pend(base::OnceCallback<void(T)> reply, T (*safe_answer)()) {
  return base::MakeRefCounted<PendingReply<T>>(std::move(reply), base::BindRepeating(safe_answer));
}

// A handler that threw before answering gets the safe answer now, whatever becomes of its reply function.
template <typename T>
std::function<void(v8::Local<v8::Value>)> AnswerSafelyOnThrow(const scoped_refptr<PendingReply<T>>& pending) {
  return [pending](v8::Local<v8::Value> result) {
    // A handler that returns normally without answering is left pending, since it may still answer
    // later. One that answered and then threw keeps its first answer, because the reply is already
    // spent.
    if (result.IsEmpty()) pending->AnswerSafely();
  };
}

void RunCertificateCheck(v8::Isolate* isolate, const FunctionHolder& holder, const net::CertVerifyRequest& request,
                         base::OnceCallback<void(int)> complete) {
  // The native callback is moved into the pending reply before the script is called, so every
  // outcome, including a throw, goes through the same single-answer rule.
  auto pending = Pend<int32_t>(std::move(complete), &Failed);
  binding::RunScriptFunction(
      isolate, holder,
      [&] {
        // The script receives the request and a reply function. The number it passes reaches
        // `complete` as it is: a reply of -2 completes the check with -2.
        return Arguments{binding::ConvertToScript(isolate, request),
                         MakeReplyFunction<int32_t, int32_t>(isolate, pending, &CodeOf)};
      },
      AnswerSafelyOnThrow(pending));
}

void RunPermissionRequest(v8::Isolate* isolate, const FunctionHolder& holder, content::WebContents* page,
                          content::PermissionType permission, browser::PermissionManager::StatusCallback reply,
                          const base::Value& details) {
  auto pending = Pend<content::PermissionStatus>(std::move(reply), &Denied);
  binding::RunScriptFunction(
      isolate, holder,
      [&] {
        // This order is the handler's script signature (page, permission, reply, details), so
        // moving an entry breaks existing handlers.
        return Arguments{
            binding::ConvertToScript(isolate, page), binding::ConvertToScript(isolate, permission),
            MakeReplyFunction<binding::InvertedBool, content::PermissionStatus>(isolate, pending, &StatusOf),
            binding::ConvertToScript(isolate, details)};
      },
      AnswerSafelyOnThrow(pending));
}

bool RunPermissionCheck(v8::Isolate* isolate, const FunctionHolder& holder, content::WebContents* page,
                        content::PermissionType permission, const net::Url& requesting_origin,
                        const base::Value& details) {
  // Starts as false, so the check is refused unless the script's result turns it to true.
  bool granted = false;
  binding::RunScriptFunction(
      isolate, holder,
      [&] {
        return Arguments{binding::ConvertToScript(isolate, page), binding::ConvertToScript(isolate, permission),
                         binding::ConvertToScript(isolate, requesting_origin.spec()),
                         binding::ConvertToScript(isolate, details)};
      },
      [&](v8::Local<v8::Value> result) { granted = ToBoolean(isolate, result); });
  return granted;
}

// Synchronous like the permission check: the details are the only argument, and a throw or an
// unconvertible result means no grant.
bool RunDeviceGrant(v8::Isolate* isolate, const FunctionHolder& holder, const base::Value::Dict& details) {
  bool granted = false;
  binding::RunScriptFunction(
      isolate, holder, [&] { return Arguments{binding::ConvertToScript(isolate, details)}; },
      [&](v8::Local<v8::Value> result) { granted = ToBoolean(isolate, result); });
  return granted;
}

std::vector<uint8_t> RunUsbClassFilter(v8::Isolate* isolate, const FunctionHolder& holder,
                                       const base::Value::Dict& details) {
  std::vector<uint8_t> codes;
  binding::RunScriptFunction(
      isolate, holder, [&] { return Arguments{binding::ConvertToScript(isolate, details)}; },
      [&](v8::Local<v8::Value> result) {
        std::vector<std::string> names;
        // The list is taken whole or not at all: if it cannot be converted to strings, no code is
        // returned.
        if (result.IsEmpty() || !binding::Converter<std::vector<std::string>>::FromScript(isolate, result, &names)) {
          return;
        }
        codes.reserve(names.size());
        for (const std::string& name : names) {
          for (const UsbClassName& entry : kUsbClassNames) {
            // Names must match exactly, and unknown ones are skipped. The codes follow the
            // script's order and repeats are kept, so a known name, an unknown one and the first
            // again give that name's code twice.
            if (name == entry.name) codes.push_back(entry.code);
          }
        }
      });
  return codes;
}

void RunBluetoothPairing(v8::Isolate* isolate, const FunctionHolder& holder, const base::Value::Dict& details,
                         browser::PermissionManager::PairingReply reply) {
  // A throw, or a reply function dropped without being called, ends the pairing with the `Refused`
  // dictionary.
  auto pending = Pend<base::Value::Dict>(std::move(reply), &Refused);
  binding::RunScriptFunction(
      isolate, holder,
      [&] {
        // The script's response dictionary is passed on unread, so its fields are for the receiver
        // of `reply` to interpret.
        return Arguments{binding::ConvertToScript(isolate, details),
                         MakeReplyFunction<base::Value::Dict, base::Value::Dict>(isolate, pending, &DictionaryOf)};
      },
      AnswerSafelyOnThrow(pending));
}

void RunScreenCapture(v8::Isolate* isolate, const FunctionHolder& holder, base::Value::Dict request,
                      binding::TranslatedCallback reply) {
  // No result callback is given, so the handler's return value is ignored. The answer travels only
  // through the one-time function that takes over `reply`.
  binding::RunScriptFunction(isolate, holder, [&] {
    return Arguments{binding::ConvertToScript(isolate, request),
                     binding::CreateFunctionFromCallback(isolate, std::move(reply), /*one_time=*/true)};
  });
}

// Binds `run` to the function in `value` when it is one.
template <typename Handler, typename Run>
bool ConvertHandler(v8::Isolate* isolate, v8::Local<v8::Value> value, Run run, Handler* out) {
  // Emptiness is tested before the handle is dereferenced. On false `out` is left untouched, so a
  // caller that accepts null to clear a handler must deal with that case itself.
  if (value.IsEmpty() || !value->IsFunction()) return false;
  *out = base::BindRepeating(run, isolate, HoldFunction(isolate, value));
  return true;
}

}  // namespace

bool ConvertCertificateCheckHandler(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                    browser::ScriptCertificateVerifier::Procedure* out) {
  // `ConvertHandler` binds the first two parameters of the `Run...` function, the isolate and the
  // holder. The rest must match the signature of `out`'s callback type, so the two have to be
  // changed together.
  return ConvertHandler(isolate, value, &RunCertificateCheck, out);
}

bool ConvertPermissionRequestHandler(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                     browser::PermissionManager::RequestHandler* out) {
  return ConvertHandler(isolate, value, &RunPermissionRequest, out);
}

bool ConvertPermissionCheckHandler(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                   browser::PermissionManager::CheckHandler* out) {
  // Unlike the request handler, this one yields its bool directly, and there is no reply to keep
  // pending.
  return ConvertHandler(isolate, value, &RunPermissionCheck, out);
}

bool ConvertDeviceGrantHandler(v8::Isolate* isolate, v8::Local<v8::Value> value,
                               browser::PermissionManager::DeviceHandler* out) {
  return ConvertHandler(isolate, value, &RunDeviceGrant, out);
}

bool ConvertUsbClassFilterHandler(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                  browser::PermissionManager::UsbClassesHandler* out) {
  // The bound callback returns class codes, not names; an empty list is also what a throwing
  // handler produces.
  return ConvertHandler(isolate, value, &RunUsbClassFilter, out);
}

bool ConvertBluetoothPairingHandler(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                    browser::PermissionManager::PairingHandler* out) {
  return ConvertHandler(isolate, value, &RunBluetoothPairing, out);
}

bool ConvertScreenCaptureHandler(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                 browser::SessionContext::ScreenCaptureHandler* out) {
  // The bound callback takes its request dictionary and reply by value, and the reply is moved on
  // into the script function.
  return ConvertHandler(isolate, value, &RunScreenCapture, out);
}

}  // namespace api
