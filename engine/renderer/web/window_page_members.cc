/*
 * Gives a window its dialogs, its open, close, moveTo and resizeTo, and document.readyState, and
 * fires the engine's own events into script. The native callbacks find their frame from the
 * calling context through CallingFrame and pass the request to that frame's client, doing without
 * when either is missing. InstallWindowPageMembers must run once `document` is on the global
 * object, or readyState is left out. DispatchWindowEvent goes the other way: the engine calls it,
 * it builds an event from the context's own event classes, and it tells the caller whether a
 * listener objected.
 */
#include "engine/renderer/web/window_page_members.h"

#include <optional>
#include <string>
#include <utility>

#include "engine/renderer/dom/document.h"
#include "engine/renderer/web/event_target.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_client.h"
#include "engine/renderer/web/frame_script_contexts.h"
#include "engine/renderer/web/script_calls.h"
#include "engine/renderer/web/script_text.h"
#include "engine/renderer/web/script_world.h"

namespace web {
namespace {

// An explicit undefined counts as a missing argument, so open(undefined) is treated like open().
std::string ArgumentText(const v8::FunctionCallbackInfo<v8::Value>& info, int index, const std::string& absent) {
  if (info.Length() <= index || info[index]->IsUndefined()) return absent;
  return Utf8Of(info.GetIsolate(), info[index]);
}

// The two integers of moveTo and resizeTo (numbers as the script engine makes 32-bit integers of them); none,
// with a TypeError thrown, when a script gave fewer or one of them threw on conversion.
std::optional<std::pair<int, int>> TwoIntegerArguments(const v8::FunctionCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  if (info.Length() < 2) {
    isolate->ThrowException(v8::Exception::TypeError(ScriptText(isolate, "2 arguments required")));
    return std::nullopt;
  }
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  int32_t first = 0;
  int32_t second = 0;
  // Conversion can run page script through valueOf. If the first one throws, the second isn't
  // tried, and the script's own exception stays pending for the caller. moveTo("12.9", 40) gives
  // 12 and 40.
  if (!info[0]->Int32Value(context).To(&first) || !info[1]->Int32Value(context).To(&second)) return std::nullopt;
  return std::make_pair(first, second);
}

// `data` comes back to the callback as info.Data(), which lets one callback serve several members.
void SetFunction(v8::Local<v8::Context> context, v8::Local<v8::Object> target, const char* name,
                 v8::FunctionCallback callback, v8::Local<v8::Value> data = {}) {
  v8::Local<v8::Function> function = v8::Function::New(context, callback, data).ToLocalChecked();
  target->Set(context, ScriptText(context->GetIsolate(), name), function).Check();
}

// Without a setter the property can be read but not assigned.
void SetAccessor(v8::Local<v8::Context> context, v8::Local<v8::Object> target, const char* name,
                 v8::FunctionCallback getter, v8::FunctionCallback setter = nullptr) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Function> get = v8::Function::New(context, getter).ToLocalChecked();
  v8::Local<v8::Function> set;
  if (setter) set = v8::Function::New(context, setter).ToLocalChecked();
  target->SetAccessorProperty(ScriptText(isolate, name), get, set);
}

// Serves alert, confirm and prompt; the number bound to the function at installation says which
// one was called.
void RunDialog(const v8::FunctionCallbackInfo<v8::Value>& info) {
  int world = 0;
  Frame* frame = CallingFrame(info, &world);
  const auto type = static_cast<FrameClient::DialogType>(info.Data().As<v8::Int32>()->Value());
  if (!frame || !frame->client()) {
    // With nobody to show the dialog, the page gets what a dismissed one gives: null for prompt,
    // false for confirm, undefined for alert.
    if (type != FrameClient::DialogType::kAlert)
      info.GetReturnValue().Set(type == FrameClient::DialogType::kPrompt
                                    ? v8::Local<v8::Value>(v8::Null(info.GetIsolate()))
                                    : v8::Local<v8::Value>(v8::False(info.GetIsolate())));
    return;
  }
  const auto [accepted, text] =
      frame->client()->RunModalDialog(*frame, type, ArgumentText(info, 0, ""), ArgumentText(info, 1, ""));
  switch (type) {
    case FrameClient::DialogType::kAlert:
      return;
    case FrameClient::DialogType::kConfirm:
      info.GetReturnValue().Set(accepted);
      return;
    case FrameClient::DialogType::kPrompt:
      // An accepted prompt with nothing typed returns "", which a page can tell from the null of a
      // canceled one.
      if (accepted) {
        info.GetReturnValue().Set(ScriptText(info.GetIsolate(), text));
      } else {
        info.GetReturnValue().SetNull();
      }
      return;
  }
}

}  // namespace

void InstallWindowPageMembers(Frame& frame, v8::Local<v8::Context> context, int world_id) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> global = context->Global();

  // The numbers 0, 1 and 2 must stay equal to DialogType's alert, confirm and prompt values, since
  // RunDialog casts them back to that type.
  SetFunction(context, global, "alert", &RunDialog, v8::Integer::New(isolate, 0));
  SetFunction(context, global, "confirm", &RunDialog, v8::Integer::New(isolate, 1));
  SetFunction(context, global, "prompt", &RunDialog, v8::Integer::New(isolate, 2));

  SetFunction(context, global, "open", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    int world = 0;
    Frame* frame = CallingFrame(info, &world);
    // Null is set first so that every early return below reports that no window was opened.
    info.GetReturnValue().SetNull();
    if (!frame || !frame->client()) return;
    std::string url = ArgumentText(info, 0, "");
    // An empty address opens about:blank; a relative one such as "next.html" is resolved against
    // the calling frame's URL.
    const net::Url resolved = url.empty() ? net::Url("about:blank") : frame->url().Resolve(url);
    if (!resolved.is_valid()) return;
    Frame* opened =
        frame->client()->OpenWindow(*frame, resolved.spec(), ArgumentText(info, 1, ""), ArgumentText(info, 2, ""));
    if (!opened) return;
    // The caller gets the global object of its own world in the opened frame, not that of another
    // world. If that world has no context there, the result stays null although the window was
    // opened.
    v8::Local<v8::Context> opened_context = opened->script_contexts().ContextForWorld(world);
    if (!opened_context.IsEmpty()) info.GetReturnValue().Set(opened_context->Global());
  });
  SetFunction(context, global, "close", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    int world = 0;
    Frame* frame = CallingFrame(info, &world);
    // A call from a child frame does nothing; only a frame without a parent may ask for its window
    // to close.
    if (frame && !frame->parent() && frame->client()) frame->client()->CloseWindow(*frame);
  });
  SetFunction(context, global, "moveTo", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    // Arguments are read before the frame is looked up: a child frame too gets the TypeError for
    // missing ones, and any script run by a conversion has finished by then.
    std::optional<std::pair<int, int>> position = TwoIntegerArguments(info);
    int world = 0;
    Frame* frame = position ? CallingFrame(info, &world) : nullptr;
    if (frame && !frame->parent() && frame->client()) {
      // std::nullopt stands for the half not asked for: the size here, the position in resizeTo.
      frame->client()->RequestWindowBounds(*frame, position, std::nullopt);
    }
  });
  SetFunction(context, global, "resizeTo", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    std::optional<std::pair<int, int>> size = TwoIntegerArguments(info);
    int world = 0;
    Frame* frame = size ? CallingFrame(info, &world) : nullptr;
    if (frame && !frame->parent() && frame->client()) frame->client()->RequestWindowBounds(*frame, std::nullopt, size);
  });

  v8::Local<v8::Value> document;
  if (global->Get(context, ScriptText(isolate, "document")).ToLocal(&document) && document->IsObject()) {
    // The state is read from the frame at each access, so it follows the load without being
    // updated here.
    SetAccessor(context, document.As<v8::Object>(), "readyState", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
      int world = 0;
      if (Frame* frame = CallingFrame(info, &world)) {
        info.GetReturnValue().Set(ScriptText(info.GetIsolate(), frame->ready_state()));
      }
    });
  }

  InstallEventTarget(context);
}

void ReportListenerError(const v8::FunctionCallbackInfo<v8::Value>& info) {
  int world = 0;
  Frame* frame = CallingFrame(info, &world);
  if (!frame || !frame->client()) return;
  // The message is rebuilt from the exception value, as no TryCatch that caught it is at hand; a
  // line that can't be determined is reported as 0.
  v8::Local<v8::Message> message = v8::Exception::CreateMessage(info.GetIsolate(), info[0]);
  const int line = message->GetLineNumber(info.GetIsolate()->GetCurrentContext()).FromMaybe(0);
  frame->client()->DidAddConsoleMessage(*frame, ConsoleLevel::kError, Utf8Of(info.GetIsolate(), message->Get()), line,
                                        Utf8Of(info.GetIsolate(), message->GetScriptResourceName()));
}

bool DispatchWindowEvent(v8::Local<v8::Context> context, const std::string& type,
                         const std::vector<std::pair<std::string, std::string>>& properties) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Context::Scope context_scope(context);
  // Destruction runs in reverse order: try_catch goes first, then the microtasks scope, which,
  // when outermost, runs pending promise reactions while the context is still entered. The return
  // value is already computed then, so those reactions can't change it.
  v8::MicrotasksScope microtasks(isolate, v8::MicrotasksScope::kRunMicrotasks);
  v8::TryCatch try_catch(isolate);
  FrameScriptContexts* contexts = FrameScriptContexts::FromContext(context);
  if (!contexts) return false;
  Frame& frame = *contexts->frame();
  const int world = FrameScriptContexts::WorldIdOf(context);
  // Each engine event with its class, its target and how it travels, as browsers fire it.
  struct Kind {
    const char* type;
    const char* class_name;
    bool at_document;
    bool bubbles;
    bool cancelable;
  };
  static constexpr Kind kKinds[] = {
      {"DOMContentLoaded", "Event", true, true, false},
      {"readystatechange", "Event", true, false, false},
      {"visibilitychange", "Event", true, true, false},
      {"fullscreenchange", "Event", true, true, false},
      {"beforeunload", "BeforeUnloadEvent", false, false, true},
      {"keydown", "KeyboardEvent", false, true, true},
      {"keyup", "KeyboardEvent", false, true, true},
      {"keypress", "KeyboardEvent", false, true, true},
  };
  // A type missing from the table, such as "load", goes to the window as a plain Event that
  // neither bubbles nor can be canceled.
  Kind kind{type.c_str(), "Event", false, false, false};
  for (const Kind& entry : kKinds) {
    if (type == entry.type) kind = entry;
  }
  v8::Local<v8::Object> global = context->Global();
  v8::Local<v8::Value> event_class;
  // Without a callable class of that name nothing is dispatched; the caller gets false, the same
  // answer as for an event nobody canceled.
  if (!global->Get(context, ScriptText(isolate, kind.class_name)).ToLocal(&event_class) || !event_class->IsFunction())
    return false;
  v8::Local<v8::Object> init = v8::Object::New(isolate);
  init->Set(context, ScriptText(isolate, "bubbles"), v8::Boolean::New(isolate, kind.bubbles)).Check();
  init->Set(context, ScriptText(isolate, "cancelable"), v8::Boolean::New(isolate, kind.cancelable)).Check();
  // Set after bubbles and cancelable, so a property of either name would replace the table's
  // value.
  for (const auto& [name, value] : properties) {
    if (init->Set(context, ScriptText(isolate, name), ScriptText(isolate, value)).IsNothing()) return false;
  }
  v8::Local<v8::Value> args[] = {ScriptText(isolate, type), init};
  v8::Local<v8::Object> event;
  if (!event_class.As<v8::Function>()->NewInstance(context, 2, args).ToLocal(&event)) return false;
  // Keys go to the focused element, else the body, and bubble to the window.
  v8::Local<v8::Value> target = global;
  if (kind.at_document) {
    // The wrapper must be the one of this context's world, because listeners are registered on
    // that world's objects.
    target = WrapperOrNull(frame, world, &frame.document().root());
  } else if (std::string(kind.class_name) == "KeyboardEvent") {
    dom::Node* focused = frame.focused_element();
    // The remembered focus may belong to an earlier document or have been taken out of the tree;
    // keys then go to the body, and to the window if there is no body.
    if (!focused || &focused->document() != &frame.document() || !focused->IsConnected())
      focused = frame.document().body();
    if (focused) target = WrapperOrNull(frame, world, focused);
  }
  const bool canceled = DispatchTrustedEvent(context, target, event);
  v8::Local<v8::Value> return_value;
  // Read after the listeners have run. A text such as "Leave?" counts as asking; an empty text or
  // a boolean returnValue does not.
  const bool asked = event->Get(context, ScriptText(isolate, "returnValue")).ToLocal(&return_value) &&
                     return_value->IsString() && return_value.As<v8::String>()->Length() > 0;
  return canceled || asked;
}

}  // namespace web
