/*
 * Adds the window's frame tree accessors, a screen object and the document's visibility members to
 * a context. Almost nothing is stored at install time: the callbacks are plain function pointers
 * that capture nothing, so those that need a frame ask CallingFrame on each read and answer with
 * its state at that moment. Windows of other frames are handed out through ReturnGlobalOf, in the
 * caller's own world. The global's "document" has to be set before this runs, because the last
 * members go on that object.
 */
#include "engine/renderer/web/window_frame_members.h"

#include "engine/renderer/dom/document.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/script_calls.h"
#include "engine/renderer/web/script_text.h"

namespace web {
namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;

// The global of `frame` in the calling world; null when the frame has no context there.
void ReturnGlobalOf(const Info& info, Frame* frame, int world) {
  // A null frame becomes an empty context handle, so a missing frame and a missing context meet in
  // the one check below and both give null.
  v8::Local<v8::Context> context = frame ? frame->script_contexts().ContextForWorld(world) : v8::Local<v8::Context>();
  if (context.IsEmpty()) return info.GetReturnValue().SetNull();
  info.GetReturnValue().Set(context->Global());
}

// Defines an accessor that enumeration of the target skips. Without `set` the setter handle stays
// empty, so an assignment from script changes nothing, and throws a TypeError in strict mode.
void Getter(v8::Local<v8::Context> context, v8::Local<v8::Object> target, const char* name, v8::FunctionCallback get,
            v8::FunctionCallback set = nullptr) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Function> setter;
  if (set) setter = v8::Function::New(context, set).ToLocalChecked();
  target->SetAccessorProperty(ScriptText(isolate, name), v8::Function::New(context, get).ToLocalChecked(), setter,
                              v8::DontEnum);
}

// The viewport does not scroll (a scrolling box scrolls its own content): the window stays at its origin.
void ZeroOffset(const Info& info) { info.GetReturnValue().Set(0); }

}  // namespace

void InstallWindowFrameMembers(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> global = context->Global();
  Getter(context, global, "top", [](const Info& info) {
    int world = 0;
    Frame* frame = CallingFrame(info, &world);
    ReturnGlobalOf(info, frame ? frame->top() : nullptr, world);
  });
  // A top frame is its own parent.
  Getter(context, global, "parent", [](const Info& info) {
    int world = 0;
    Frame* frame = CallingFrame(info, &world);
    ReturnGlobalOf(info, frame && frame->parent() ? frame->parent() : frame, world);
  });
  // While a callback runs, V8's current context is the one its function was created in, so this is
  // the window the getter was installed on, with no frame lookup.
  Getter(context, global, "frames",
         [](const Info& info) { info.GetReturnValue().Set(info.GetIsolate()->GetCurrentContext()->Global()); });
  Getter(context, global, "length", [](const Info& info) {
    int world = 0;
    Frame* frame = CallingFrame(info, &world);
    int count = 0;
    // Only direct children count: a frame with two iframes, one of which holds a third, gives 2.
    // Without a calling frame the loop does not start and the answer is 0.
    for (Frame* child = frame ? frame->first_child() : nullptr; child; child = child->next_sibling()) ++count;
    info.GetReturnValue().Set(count);
  });
  Getter(
      context, global, "name",
      [](const Info& info) {
        int world = 0;
        Frame* frame = CallingFrame(info, &world);
        info.GetReturnValue().Set(ScriptText(info.GetIsolate(), frame ? frame->name() : ""));
      },
      [](const Info& info) {
        int world = 0;
        // The length check matters when script takes the setter out of its descriptor and calls it
        // with no argument; the name then stays as it was.
        if (Frame* frame = CallingFrame(info, &world); frame && info.Length() > 0)
          frame->set_name(Utf8Of(info.GetIsolate(), info[0]));
      });
  for (const char* name : {"scrollX", "scrollY", "pageXOffset", "pageYOffset"})
    Getter(context, global, name, &ZeroOffset);

  // The screen is the view's: the page's viewport is all a renderer knows of the display it shows on.
  v8::Local<v8::Object> screen = v8::Object::New(isolate);
  for (const char* name : {"width", "availWidth"})
    Getter(context, screen, name, [](const Info& info) {
      int world = 0;
      // An iframe reads the top frame's viewport, not its own. The cast drops any fraction, so
      // 1279.5 reads as 1279.
      if (Frame* frame = CallingFrame(info, &world))
        info.GetReturnValue().Set(static_cast<int>(frame->top()->layout().viewport().width));
    });
  for (const char* name : {"height", "availHeight"})
    Getter(context, screen, name, [](const Info& info) {
      int world = 0;
      if (Frame* frame = CallingFrame(info, &world))
        info.GetReturnValue().Set(static_cast<int>(frame->top()->layout().viewport().height));
    });
  for (const char* name : {"availLeft", "availTop"})
    Getter(context, screen, name, [](const Info& info) { info.GetReturnValue().Set(0); });
  for (const char* name : {"colorDepth", "pixelDepth"})
    Getter(context, screen, name, [](const Info& info) { info.GetReturnValue().Set(24); });
  // The object itself is a plain property made once per context, while its width and height are
  // getters that follow later changes of the viewport.
  global->DefineOwnProperty(context, ScriptText(isolate, "screen"), screen, v8::DontEnum).Check();

  v8::Local<v8::Value> document;
  // Without a document object the members above still stand and only the three below are left out.
  if (!global->Get(context, ScriptText(isolate, "document")).ToLocal(&document) || !document->IsObject()) return;
  Getter(context, document.As<v8::Object>(), "defaultView",
         [](const Info& info) { info.GetReturnValue().Set(info.GetIsolate()->GetCurrentContext()->Global()); });
  Getter(context, document.As<v8::Object>(), "hidden", [](const Info& info) {
    int world = 0;
    if (Frame* frame = CallingFrame(info, &world)) info.GetReturnValue().Set(!frame->begin_frames().visible());
  });
  Getter(context, document.As<v8::Object>(), "visibilityState", [](const Info& info) {
    int world = 0;
    if (Frame* frame = CallingFrame(info, &world))
      info.GetReturnValue().Set(ScriptText(info.GetIsolate(), frame->begin_frames().visible() ? "visible" : "hidden"));
  });
}

}  // namespace web
