/*
 * Puts native getters, a setter and functions on script objects so that page code can read and
 * build DOM documents. Most callbacks first ask CallingFrame for the frame and world of the call
 * and return undefined when there is no frame. They then work on dom nodes and hand results back
 * through WrapperOrNull for that same world. Members of the window's document act on the frame's
 * current document, whatever receiver they are called on, while the prototype members act on the
 * receiver, which DocumentCall checks.
 */
#include "engine/renderer/web/document_members.h"

#include <string>

#include "engine/renderer/dom/document.h"
#include "engine/renderer/dom/html_tree_builder.h"
#include "engine/renderer/web/dom_exception.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/script_calls.h"
#include "engine/renderer/web/script_text.h"
#include "engine/renderer/web/tree_mutation.h"

namespace web {
namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;

// The property is a plain assignment, so script can overwrite and enumerate it. A failure to
// create or set it ends the process, which suits setup code that runs before the page does.
void SetFunction(v8::Local<v8::Context> context, v8::Local<v8::Object> target, const char* name,
                 v8::FunctionCallback callback) {
  v8::Isolate* isolate = context->GetIsolate();
  target->Set(context, ScriptText(isolate, name), v8::Function::New(context, callback).ToLocalChecked()).Check();
}

// Without a setter the accessor gets an empty function handle, which makes the property read-only:
// sloppy code that assigns to it is ignored and strict code gets a TypeError.
void SetAccessor(v8::Local<v8::Context> context, v8::Local<v8::Object> target, const char* name,
                 v8::FunctionCallback getter, v8::FunctionCallback setter = nullptr) {
  v8::Isolate* isolate = context->GetIsolate();
  target->SetAccessorProperty(ScriptText(isolate, name), v8::Function::New(context, getter).ToLocalChecked(),
                              setter ? v8::Function::New(context, setter).ToLocalChecked() : v8::Local<v8::Function>());
}

// A missing argument gives the text "undefined", so createTextNode() makes a node with that
// nine-letter text, not an empty one.
std::string TextArgument(const Info& info) {
  return info.Length() > 0 ? Utf8Of(info.GetIsolate(), info[0]) : "undefined";
}

// The document node a call on Document.prototype is for, with its frame and world.
struct DocumentCall {
  // Callers test only node: the constructor leaves it null unless the frame exists too, so a
  // non-null node means frame and world are usable.
  Frame* frame = nullptr;
  int world = 0;
  dom::Node* node = nullptr;
  explicit DocumentCall(const Info& info) {
    frame = CallingFrame(info, &world);
    node = ThisNode(info);
    // The receiver must be a document node, not just any node, and must belong to the calling
    // frame's current document. Script can borrow a prototype getter and call it on anything, so
    // other receivers end here and read as undefined.
    if (!frame || !node || node->type() != dom::NodeType::kDocument || &node->document() != &frame->document())
      node = nullptr;
  }
};

// A null local_name accepts the first element of any kind; otherwise text, comments and elements
// with other names are stepped over. Only direct children are looked at.
dom::Node* FirstElementChild(const dom::Node& node, const char* local_name) {
  for (dom::Node* child = node.first_child(); child; child = child->next_sibling()) {
    if (child->IsElement() && (!local_name || child->IsHtmlElement(local_name))) return child;
  }
  return nullptr;
}

// Only the first element of the document counts as the root. If that is not html the answer is
// null, even if an html element sits elsewhere in the tree.
dom::Node* ChildOfHtml(const dom::Node& document, const char* local_name) {
  dom::Node* html = FirstElementChild(document, nullptr);
  return html && html->IsHtmlElement("html") ? FirstElementChild(*html, local_name) : nullptr;
}

void ParseFromString(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  int world = 0;
  Frame* frame = CallingFrame(info, &world);
  if (!frame) return;
  // The count is checked before any argument is converted, so a call such as parseFromString("x")
  // throws with "only 1 present".
  if (info.Length() < 2) {
    isolate->ThrowException(v8::Exception::TypeError(
        ScriptText(isolate, "Failed to execute 'parseFromString' on 'DOMParser': 2 arguments required, but only " +
                                std::to_string(info.Length()) + " present.")));
    return;
  }
  const std::string type = Utf8Of(isolate, info[1]);
  if (type != "text/html") {
    // The XML types are valid values that this parser lacks, hence a NotSupportedError; an unknown
    // type such as "text/plain" falls through to the TypeError below. The comparison is exact, so
    // "TEXT/HTML" is unknown as well.
    if (type == "text/xml" || type == "application/xml" || type == "application/xhtml+xml" || type == "image/svg+xml") {
      ThrowDomException(isolate, "NotSupportedError",
                        "Failed to execute 'parseFromString' on 'DOMParser': XML documents are not supported.");
      return;
    }
    isolate->ThrowException(v8::Exception::TypeError(
        ScriptText(isolate, "Failed to execute 'parseFromString' on 'DOMParser': The provided value '" + type +
                                "' is not a valid enum value of type SupportedType.")));
    return;
  }
  // The new node is made by the frame's own Document, the one DocumentCall compares a receiver
  // against, so the prototype getters can serve the parsed result.
  dom::Node& document = frame->document().CreateDocumentNode();
  dom::BuildParsedDocument(Utf8Of(isolate, info[0]), document);
  info.GetReturnValue().Set(WrapperOrNull(*frame, world, &document));
}

}  // namespace

// These accessors live on a template, so they are shared by the objects made from it and must find
// their document through the receiver on each call. The callbacks capture nothing, as
// v8::FunctionCallback is a bare function pointer.
void InstallDocumentNodeMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> prototype) {
  auto getter = [&](const char* name, v8::FunctionCallback callback) {
    prototype->SetAccessorProperty(ScriptText(isolate, name), v8::FunctionTemplate::New(isolate, callback), {},
                                   v8::DontEnum);
  };
  getter("documentElement", [](const Info& info) {
    if (DocumentCall call(info); call.node)
      info.GetReturnValue().Set(WrapperOrNull(*call.frame, call.world, FirstElementChild(*call.node, nullptr)));
  });
  getter("head", [](const Info& info) {
    if (DocumentCall call(info); call.node)
      info.GetReturnValue().Set(WrapperOrNull(*call.frame, call.world, ChildOfHtml(*call.node, "head")));
  });
  getter("body", [](const Info& info) {
    if (DocumentCall call(info); call.node)
      info.GetReturnValue().Set(WrapperOrNull(*call.frame, call.world, ChildOfHtml(*call.node, "body")));
  });
  getter("title", [](const Info& info) {
    DocumentCall call(info);
    if (!call.node) return;
    // The walk starts at the document node and stays inside its subtree, so the first title in
    // tree order wins wherever it stands. Without one the result is an empty string, not null.
    for (dom::Node* n = call.node; n; n = dom::NextInPreOrder(n, call.node)) {
      if (n->IsHtmlElement("title")) return info.GetReturnValue().Set(ScriptText(info.GetIsolate(), n->TextContent()));
    }
    info.GetReturnValue().Set(ScriptText(info.GetIsolate(), ""));
  });
}

void InstallDomParser(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  // A construct call needs no body: with no return value set, `new` yields the instance V8 made
  // from this template, which inherits parseFromString from the prototype. A plain call throws
  // instead.
  v8::Local<v8::FunctionTemplate> parser = v8::FunctionTemplate::New(isolate, [](const Info& info) {
    if (!info.IsConstructCall()) {
      info.GetIsolate()->ThrowException(v8::Exception::TypeError(ScriptText(
          info.GetIsolate(),
          "Failed to construct 'DOMParser': Please use the 'new' operator, this DOM object constructor cannot be "
          "called as a function.")));
    }
  });
  parser->SetClassName(ScriptText(isolate, "DOMParser"));
  parser->PrototypeTemplate()->Set(isolate, "parseFromString", v8::FunctionTemplate::New(isolate, &ParseFromString),
                                   v8::DontEnum);
  // The function is instantiated for this context, so each context that is set up gets its own
  // constructor. It is left out of enumeration of the global object.
  context->Global()
      ->DefineOwnProperty(context, ScriptText(isolate, "DOMParser"), parser->GetFunction(context).ToLocalChecked(),
                          v8::DontEnum)
      .Check();
}

// Installed on one document object and not on a prototype. The members look the frame up at call
// time and hold no document, so after a navigation they act on whatever document the frame then
// has.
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
    // The focused element may have been removed from the tree or belong to an earlier document;
    // either way the body is reported. With no body the result is null.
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
        // The loop condition stops at the first title in tree order, before the walk moves on, so
        // later titles stay untouched.
        for (dom::Node* n = &document.root(); n && !title; n = dom::NextInPreOrder(n, &document.root())) {
          if (n->IsHtmlElement("title")) title = n;
        }
        if (!title) {
          dom::Node* head = document.head();
          // With neither a title nor a head there is nowhere to put the text, and the assignment
          // is silently dropped.
          if (!head) return;
          title = &document.CreateElement("title");
          if (!AppendChildFromScript(*frame, *head, *title)) return;
        }
        while (dom::Node* child = title->first_child()) {
          RemoveFromScript(*frame, *child);
          // Guards against an endless loop: if the removal left the same child in place, the
          // setter gives up without telling the client.
          if (title->first_child() == child) return;
        }
        const std::string text = Utf8Of(info.GetIsolate(), info[0]);
        // Setting an empty title leaves the element with no text node at all, but still counts as
        // a change and reaches the client below. A refused append does not.
        if (!text.empty() && !AppendChildFromScript(*frame, *title, document.CreateText(text))) return;
        if (frame->client()) frame->client()->DidChangeTitle(*frame);
      });
}

}  // namespace web
