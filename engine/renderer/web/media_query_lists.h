#pragma once

// The window's `matchMedia` and its MediaQueryList objects: each list's `matches` is evaluated when read
// against the frame's media (its viewport and colour scheme); a list is an EventTarget that hears `change`
// (a MediaQueryListEvent, `onchange`, the older addListener/removeListener) when its answer flips. A list a
// listener was added to lives as long as its context, as a page that drops its list still expects the calls.
//
//   InstallMediaQueryLists(context);    // with the window's globals, after EventTarget
//   EvaluateMediaQueryLists(context);   // after the viewport or the colour scheme changed

#include <v8.h>

namespace web {

void InstallMediaQueryLists(v8::Local<v8::Context> context);
// Fires `change` at every list of the context whose answer is not the one it last reported, in the order the
// lists were made. Does nothing in a context without them.
void EvaluateMediaQueryLists(v8::Local<v8::Context> context);

}  // namespace web
