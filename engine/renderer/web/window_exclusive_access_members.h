#pragma once

// The members through which a document asks for the screen, the input and the media devices; the main
// process decides each request (frame_client.h):
//   element.requestFullscreen(), document.exitFullscreen()     promises resolved at once; the answer comes
//                                                              as the window's "fullscreenchange" event and
//                                                              document.fullscreen
//   element.requestPointerLock(), document.exitPointerLock()   resolved when locked, else rejected
//   navigator.keyboard.lock([codes]), navigator.keyboard.unlock()
//   navigator.mediaDevices.getUserMedia({audio, video})       a stream whose getTracks() lists the devices
//   navigator.share({title, text, url})                       resolved when the main process shared it
// A refusal rejects with an Error named "NotAllowedError" ("InvalidStateError" for a request made while
// another waits).

#include <v8.h>

namespace web {

class Frame;

void InstallDocumentExclusiveAccessMembers(Frame& frame, v8::Local<v8::Context> context);
void InstallElementExclusiveAccessMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> element_template);

}  // namespace web
