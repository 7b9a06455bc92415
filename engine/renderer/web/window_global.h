#pragma once

// The members every frame context's global gets before anyone hears of the context: `window`, `self`,
// `document` (URL, title, getElementById, createElement, documentElement, body), `frameElement` and `console`.
// Elements are the world's node wrappers with tagName, id, getAttribute, setAttribute, textContent,
// appendChild, removeChild, remove and, for iframes, contentWindow (the child frame's window of the same
// world); iframes that scripts put in or take out make and end child frames (tree_mutation.h). The window's
// page members (window_page_members.h) and message channels (message_port.h) come with it.

#include <v8.h>

namespace web {

class Frame;

void InstallWindowGlobal(Frame& frame, v8::Local<v8::Context> context, int world_id);
// The element members of the node wrappers' template.
void InstallElementMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> element_template);

}  // namespace web
