#pragma once

// Pages and frames as scripts see them:
//
//   binding::ConvertToScript(isolate, web_contents);   // the page object (made when the page has none), or null
//   binding::ConvertToScript(isolate, frame);          // the frame's handle (made when it has none), or null
//   content::RenderFrameHost* frame = nullptr;
//   binding::ConvertFromScript(isolate, value, &frame); // a frame handle whose frame is still there
//
// Reading back takes only a live page object or frame handle whose engine page or frame is still there: a
// null engine object never passes as a success. Main thread of the main process only.

#include <v8.h>

#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/web_contents.h"
#include "src/binding/converter.h"

namespace api {

// Lets the lazily resolved frame properties (src/binding/lazy_frame_property.h) read frames as their handles;
// installing it again does nothing more.
void InstallFrameObjectResolver();

}  // namespace api

namespace binding {

template <>
struct Converter<content::WebContents*> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, content::WebContents* web_contents);
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, content::WebContents** out);
};

template <>
struct Converter<content::RenderFrameHost*> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, content::RenderFrameHost* frame);
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, content::RenderFrameHost** out);
};

}  // namespace binding
