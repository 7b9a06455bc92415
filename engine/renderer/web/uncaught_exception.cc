/*
 * Reports a script error first to the window, as an `error` event, and then to the frame's client
 * as a console message unless a listener cancelled it. ReportUncaughtException reads the message's
 * details, has the event made and dispatched under its own TryCatch, and checks that the context
 * still belongs to the same frame contexts before it uses the frame again. The `reportError`
 * function that InstallReportError puts on the global takes the same path with a message built on
 * the spot.
 */
#include "engine/renderer/web/uncaught_exception.h"

#include <string>

#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_client.h"
#include "engine/renderer/web/frame_script_contexts.h"
#include "engine/renderer/web/script_text.h"

namespace web {
namespace {

// The error event for the window; empty when the global has no way to make or dispatch one.
v8::MaybeLocal<v8::Object> MakeErrorEvent(v8::Local<v8::Context> context, v8::Local<v8::Value> exception,
                                          const std::string& text, const std::string& source, int line, int column) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> global = context->Global();
  v8::Local<v8::Object> details = v8::Object::New(isolate);
  const std::pair<const char*, v8::Local<v8::Value>> fields[] = {
      {"message", ScriptText(isolate, text)},       {"error", exception},
      {"filename", ScriptText(isolate, source)},    {"lineno", v8::Integer::New(isolate, line)},
      {"colno", v8::Integer::New(isolate, column)}, {"cancelable", v8::True(isolate)},
  };
  for (const auto& [name, value] : fields) {
    if (!details->Set(context, ScriptText(isolate, name), value).FromMaybe(false)) return {};
  }
  v8::Local<v8::Value> error_event;
  v8::Local<v8::Value> type = ScriptText(isolate, "error");
  if (global->Get(context, ScriptText(isolate, "ErrorEvent")).ToLocal(&error_event) && error_event->IsFunction()) {
    v8::Local<v8::Value> arguments[] = {type, details};
    return error_event.As<v8::Function>()->NewInstance(context, 2, arguments);
  }
  // A global without ErrorEvent: a plain event with the same fields.
  v8::Local<v8::Value> event_constructor;
  v8::Local<v8::Object> event;
  if (!global->Get(context, ScriptText(isolate, "Event")).ToLocal(&event_constructor) ||
      !event_constructor->IsFunction() ||
      !event_constructor.As<v8::Function>()->NewInstance(context, 1, &type).ToLocal(&event)) {
    return {};
  }
  for (const auto& [name, value] : fields) {
    if (!event->Set(context, ScriptText(isolate, name), value).FromMaybe(false)) return {};
  }
  return event;
}

// Whether a listener cancelled the event.
bool DispatchErrorEvent(v8::Local<v8::Context> context, v8::Local<v8::Object> event) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> dispatch;
  if (!context->Global()->Get(context, ScriptText(isolate, "dispatchEvent")).ToLocal(&dispatch) ||
      !dispatch->IsFunction()) {
    return false;
  }
  v8::Local<v8::Value> argument = event;
  v8::Local<v8::Value> ignored;
  if (!dispatch.As<v8::Function>()->Call(context, context->Global(), 1, &argument).ToLocal(&ignored)) return false;
  v8::Local<v8::Value> prevented;
  // The answer comes from the event's `defaultPrevented`, not from what `dispatchEvent` returned.
  // A dispatch that throws has already counted as not cancelled, so the error is still logged.
  return event->Get(context, ScriptText(isolate, "defaultPrevented")).ToLocal(&prevented) && prevented->IsTrue();
}

void ReportError(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // A call without arguments reports `undefined`. Nothing was thrown here, so there is no message
  // to pass on and one is created from the value.
  v8::Local<v8::Value> exception = info.Length() > 0 ? info[0] : v8::Undefined(isolate).As<v8::Value>();
  ReportUncaughtException(isolate->GetCurrentContext(), exception, v8::Exception::CreateMessage(isolate, exception));
}

}  // namespace

void ReportUncaughtException(v8::Local<v8::Context> context, v8::Local<v8::Value> exception,
                             v8::Local<v8::Message> message) {
  v8::Isolate* isolate = context->GetIsolate();
  FrameScriptContexts* contexts = FrameScriptContexts::FromContext(context);
  Frame* frame = contexts ? contexts->frame() : nullptr;
  // A context without a frame has neither a window to tell nor a client to log to, so the error is
  // dropped.
  if (!frame) return;
  v8::HandleScope scope(isolate);
  v8::Context::Scope context_scope(context);
  const std::string text = Utf8Of(isolate, message->Get());
  const std::string source = Utf8Of(isolate, message->GetScriptResourceName());
  const int line = message->GetLineNumber(context).FromMaybe(0);
  // V8 counts start columns from 0 but lines from 1, so only the column is shifted: a start column
  // of 0 is reported as 1. An unknown line stays 0.
  const int column = message->GetStartColumn(context).FromMaybe(0) + 1;
  bool cancelled = false;
  {
    // Catches what page code throws while the event is made or dispatched, such as a replaced
    // `ErrorEvent` constructor. `cancelled` then stays false and the original error still reaches
    // the console.
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Object> event;
    if (MakeErrorEvent(context, exception, text, source, line, column).ToLocal(&event)) {
      cancelled = DispatchErrorEvent(context, event);
    }
  }
  // The listeners may have ended the frame's document.
  if (cancelled || FrameScriptContexts::FromContext(context) != contexts || !frame->client()) return;
  frame->client()->DidAddConsoleMessage(*frame, ConsoleLevel::kError, text, line, source);
}

void InstallReportError(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  // The 1 is the function's `length`, and kThrow makes `new reportError()` throw. A failure to
  // create or set the function ends the process.
  v8::Local<v8::Function> function =
      v8::Function::New(context, &ReportError, {}, 1, v8::ConstructorBehavior::kThrow).ToLocalChecked();
  context->Global()->Set(context, ScriptText(isolate, "reportError"), function).Check();
}

}  // namespace web
