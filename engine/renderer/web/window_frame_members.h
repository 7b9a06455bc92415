#pragma once

// The window's place among the frames and what the document says of the page around it: top, parent, frames,
// length and name; document.defaultView, hidden and visibilityState (the page's visibility, as its animation
// frames follow it); the screen object; the window's scroll position.

#include <v8.h>

namespace web {

void InstallWindowFrameMembers(v8::Local<v8::Context> context);

}  // namespace web
