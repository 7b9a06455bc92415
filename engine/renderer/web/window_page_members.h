#pragma once

// The window's members that reach beyond the frame: alert, confirm and prompt (answered before they return),
// open and close, moveTo and resizeTo (requests to the window that shows the page), document.readyState, and the
// events (event_target.h) through which the main world hears DOMContentLoaded, load, beforeunload and the keys
// sent to the page.

#include <v8.h>

#include <string>
#include <utility>
#include <vector>

namespace web {

class Frame;

void InstallWindowPageMembers(Frame& frame, v8::Local<v8::Context> context, int world_id);

// Dispatches the engine's event of `type` in `context`, trusted, at its target (the document for the document's
// events, the focused element or the body for keys, else the window); true when a listener canceled it or left
// a returnValue text (what a before-unload listener does to ask before the page goes). `properties` go into
// the event's init members as texts (a key's name and code).
bool DispatchWindowEvent(v8::Local<v8::Context> context, const std::string& type,
                         const std::vector<std::pair<std::string, std::string>>& properties = {});

// A native member for the page's listener support: its one argument, an exception a listener threw, goes to the
// calling frame's client as an uncaught one.
void ReportListenerError(const v8::FunctionCallbackInfo<v8::Value>& info);

}  // namespace web
