/*
 * Translates between DOM nodes and the script values that stand for them in one context. The
 * document node is the special case: SetDocumentObject stores its script object under a private
 * key on the context's global, and both directions of the translation read it back from there.
 * Other nodes go through the wrapper table and the frame's script contexts.
 */
#include "engine/renderer/web/script_calls.h"

#include "engine/renderer/dom/document.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_script_contexts.h"
#include "engine/renderer/web/node_wrapper_table.h"
#include "engine/renderer/web/script_text.h"

namespace web {
namespace {

v8::Local<v8::Private> DocumentObjectKey(v8::Isolate* isolate) {
  return PrivateKey(isolate, "kestrane.documentObject");
}

v8::Local<v8::Object> DocumentObjectOf(v8::Local<v8::Context> context) {
  v8::Local<v8::Value> document;
  // A private that was never set reads as undefined rather than failing, so the IsObject test is
  // what detects a context without a document object.
  if (!context->Global()->GetPrivate(context, DocumentObjectKey(context->GetIsolate())).ToLocal(&document) ||
      !document->IsObject()) {
    return {};
  }
  return document.As<v8::Object>();
}

}  // namespace

Frame* CallingFrame(const v8::FunctionCallbackInfo<v8::Value>& info, int* world_id) {
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  FrameScriptContexts* contexts = FrameScriptContexts::FromContext(context);
  // `*world_id` stays unwritten on this path, so the caller must test the frame before using it.
  if (!contexts) return nullptr;
  *world_id = FrameScriptContexts::WorldIdOf(context);
  return contexts->frame();
}

v8::Local<v8::Value> WrapperOrNull(Frame& frame, int world_id, dom::Node* node) {
  v8::Isolate* isolate = frame.script_contexts().isolate();
  if (!node) return v8::Null(isolate);
  if (node == &frame.document().root()) {
    v8::Local<v8::Context> context = frame.script_contexts().ExistingContext(world_id);
    if (context.IsEmpty()) return v8::Null(isolate);
    v8::Local<v8::Object> document = DocumentObjectOf(context);
    if (!document.IsEmpty()) return document;
  }
  // Also reached for the document node while its context has no document object yet; it then gets
  // an ordinary wrapper.
  v8::Local<v8::Object> wrapper;
  if (!frame.script_contexts().WrapperFor(world_id, *node).ToLocal(&wrapper)) return v8::Null(isolate);
  return wrapper;
}

dom::Node* NodeOfValue(v8::Local<v8::Context> context, v8::Local<v8::Value> value) {
  if (dom::Node* node = NodeWrapperTable::NodeOf(value)) return node;
  // Compares object identity, so an object that only another context holds as its document gives
  // null.
  if (!value->IsObject() || value != DocumentObjectOf(context)) return nullptr;
  FrameScriptContexts* contexts = FrameScriptContexts::FromContext(context);
  return contexts ? &contexts->frame()->document().root() : nullptr;
}

dom::Node* ThisNode(const v8::FunctionCallbackInfo<v8::Value>& info) {
  return NodeOfValue(info.GetIsolate()->GetCurrentContext(), info.This());
}

void SetDocumentObject(v8::Local<v8::Context> context, v8::Local<v8::Object> document) {
  context->Global()->SetPrivate(context, DocumentObjectKey(context->GetIsolate()), document).Check();
}

}  // namespace web
