#include "engine/renderer/web/document_members.h"

#include <string>

#include "engine/renderer/dom/document.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/script_calls.h"
#include "engine/renderer/web/script_text.h"
#include "engine/renderer/web/tree_mutation.h"

namespace web {
namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;

void SetFunction(v8::Local<v8::Context> context, v8::Local<v8::Object> target, const char* name,
                 v8::FunctionCallback callback) {
  v8::Isolate* isolate = context->GetIsolate();
  target->Set(context, ScriptText(isolate, name), v8::Function::New(context, callback).ToLocalChecked()).Check();
}

void SetAccessor(v8::Local<v8::Context> context, v8::Local<v8::Object> target, const char* name,
                 v8::FunctionCallback getter, v8::FunctionCallback setter = nullptr) {
  v8::Isolate* isolate = context->GetIsolate();
  target->SetAccessorProperty(ScriptText(isolate, name), v8::Function::New(context, getter).ToLocalChecked(),
                              setter ? v8::Function::New(context, setter).ToLocalChecked() : v8::Local<v8::Function>());
}

std::string TextArgument(const Info& info) {
  return info.Length() > 0 ? Utf8Of(info.GetIsolate(), info[0]) : "undefined";
}

}  // namespace

void InstallDocumentMembers(v8::Local<v8::Context> context, v8::Local<v8::Object> document) {
  SetFunction(context, document, "createTextNode", [](const Info& info) {
    int world = 0;
    if (Frame* frame = CallingFrame(info, &world))
      info.GetReturnValue().Set(WrapperOrNull(*frame, world, &frame->document().CreateText(TextArgument(info))));
  });
  SetFunction(context, document, "createComment", [](const Info& info) {
    int world = 0;
    if (Frame* frame = CallingFrame(info, &world))
      info.GetReturnValue().Set(WrapperOrNull(*frame, world, &frame->document().CreateComment(TextArgument(info))));
  });
  SetFunction(context, document, "createDocumentFragment", [](const Info& info) {
    int world = 0;
    if (Frame* frame = CallingFrame(info, &world))
      info.GetReturnValue().Set(WrapperOrNull(*frame, world, &frame->document().CreateDocumentFragment()));
  });
  SetAccessor(context, document, "head", [](const Info& info) {
    int world = 0;
    if (Frame* frame = CallingFrame(info, &world))
      info.GetReturnValue().Set(WrapperOrNull(*frame, world, frame->document().head()));
  });
  // The focused element, else the body.
  SetAccessor(context, document, "activeElement", [](const Info& info) {
    int world = 0;
    Frame* frame = CallingFrame(info, &world);
    if (!frame) return;
    dom::Node* focused = frame->focused_element();
    if (!focused || &focused->document() != &frame->document() || !focused->IsConnected()) {
      focused = frame->document().body();
    }
    info.GetReturnValue().Set(WrapperOrNull(*frame, world, focused));
  });
  // Setting the title replaces the text of the first title element, made in the head when there is none.
  SetAccessor(
      context, document, "title",
      [](const Info& info) {
        int world = 0;
        if (Frame* frame = CallingFrame(info, &world))
          info.GetReturnValue().Set(ScriptText(info.GetIsolate(), frame->document().title()));
      },
      [](const Info& info) {
        int world = 0;
        Frame* frame = CallingFrame(info, &world);
        if (!frame || info.Length() < 1) return;
        dom::Document& document = frame->document();
        dom::Node* title = nullptr;
        for (dom::Node* n = &document.root(); n && !title; n = dom::NextInPreOrder(n, &document.root())) {
          if (n->IsHtmlElement("title")) title = n;
        }
        if (!title) {
          dom::Node* head = document.head();
          if (!head) return;
          title = &document.CreateElement("title");
          if (!AppendChildFromScript(*frame, *head, *title)) return;
        }
        while (dom::Node* child = title->first_child()) {
          RemoveFromScript(*frame, *child);
          if (title->first_child() == child) return;
        }
        const std::string text = Utf8Of(info.GetIsolate(), info[0]);
        if (!text.empty()) AppendChildFromScript(*frame, *title, document.CreateText(text));
      });
}

}  // namespace web
