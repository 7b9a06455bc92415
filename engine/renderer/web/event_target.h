#pragma once

// Events in a frame context: EventTarget on the window, the document object and every node wrapper, the Event
// classes (Event, CustomEvent, UIEvent, MouseEvent, PointerEvent, KeyboardEvent, InputEvent, FocusEvent, WheelEvent,
// ProgressEvent, BeforeUnloadEvent), and the dispatch through the capture and bubble phases of the tree (a node's
// ancestors, the document, the window), with once, passive, signal, stopPropagation, stopImmediatePropagation and
// preventDefault; an element's handler attributes (onclick="...") are its handlers until a script sets the
// property. A listener that throws is reported as an uncaught exception and the dispatch goes on.
//
//   InstallEventTarget(context);                                  // with the context's globals
//   InstallEventTargetMembers(isolate, node_template);            // the node wrappers' three members
//   bool canceled = DispatchTrustedEvent(context, target, event); // the engine's own events
//
// Listeners live in the context of the world that added them.

#include <v8.h>

namespace web {

void InstallEventTarget(v8::Local<v8::Context> context);
void InstallEventTargetMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> target_template);
// The on... handler properties of the elements' interfaces, the document and the window: once the DOM's
// interfaces are installed.
void InstallEventHandlerProperties(v8::Local<v8::Context> context);
// Dispatches `event` (made by one of the context's Event classes) at `target` with isTrusted set; true when a
// listener canceled it. False too when the context has no event support or the dispatch threw.
bool DispatchTrustedEvent(v8::Local<v8::Context> context, v8::Local<v8::Value> target, v8::Local<v8::Object> event);
// The same with isTrusted as `trusted` says: false for an event the engine fires for a script's call.
bool DispatchEngineEvent(v8::Local<v8::Context> context, v8::Local<v8::Value> target, v8::Local<v8::Object> event,
                         bool trusted);

}  // namespace web
