/*
 * Builds the global that scripts of a frame's context see, and the template that gives element
 * wrappers their members. InstallWindowGlobal works on one context: it makes the document from a
 * template, fills it, puts it on the global and then runs the other installers, some of which
 * build on what earlier ones left there. InstallElementMembers works on a template with no context
 * at all. The callbacks of both capture nothing; they find their frame with CallingFrame and their
 * node with ThisNode on each call, and changes to the tree go through the helpers of
 * tree_mutation.h.
 */
#include "engine/renderer/web/window_global.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "engine/renderer/web/canvas_members.h"
#include "engine/renderer/web/document_cookie_member.h"
#include "engine/renderer/web/document_members.h"
#include "engine/renderer/web/dom_exception.h"
#include "engine/renderer/web/event_target.h"
#include "engine/renderer/web/everyday_globals.h"
#include "engine/renderer/web/form_controls.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_client.h"
#include "engine/renderer/web/frame_script_contexts.h"
#include "engine/renderer/web/html_element_members.h"
#include "engine/renderer/web/layout_members.h"
#include "engine/renderer/web/media_query_lists.h"
#include "engine/renderer/web/mutation_observers.h"
#include "engine/renderer/web/network_members.h"
#include "engine/renderer/web/node_members.h"
#include "engine/renderer/web/script_calls.h"
#include "engine/renderer/web/script_text.h"
#include "engine/renderer/web/tree_mutation.h"
#include "engine/renderer/web/uncaught_exception.h"
#include "engine/renderer/web/window_exclusive_access_members.h"
#include "engine/renderer/web/window_file_system_members.h"
#include "engine/renderer/web/window_frame_members.h"
#include "engine/renderer/web/window_history_members.h"
#include "engine/renderer/web/window_navigator.h"
#include "engine/renderer/web/window_page_members.h"
#include "engine/renderer/web/window_permission_members.h"
#include "engine/renderer/web/window_storage_members.h"
#include "engine/renderer/web/worker_constructor.h"

namespace web {
namespace {

// Sets an ordinary property, which script can overwrite. `data` travels with the function and
// comes back as info.Data() on each call; Console gets its level that way, and callers that pass
// nothing have callbacks that do not read it.
void SetFunction(v8::Local<v8::Context> context, v8::Local<v8::Object> target, const char* name,
                 v8::FunctionCallback callback, v8::Local<v8::Value> data = {}) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Function> function = v8::Function::New(context, callback, data).ToLocalChecked();
  target->Set(context, v8::String::NewFromUtf8(isolate, name).ToLocalChecked(), function).Check();
}

// No setter is given, so an assignment from script leaves the value alone, or throws a TypeError
// in strict mode.
void SetGetter(v8::Local<v8::Context> context, v8::Local<v8::Object> target, const char* name,
               v8::FunctionCallback getter) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Function> function = v8::Function::New(context, getter).ToLocalChecked();
  target->SetAccessorProperty(v8::String::NewFromUtf8(isolate, name).ToLocalChecked(), function);
}

// Serves all the console functions. The arguments are turned to text and joined with single
// spaces, so console.log("a", 1) sends "a 1"; format marks such as %s are passed on as they are.
void Console(const v8::FunctionCallbackInfo<v8::Value>& info) {
  int world_id = 0;
  Frame* frame = CallingFrame(info, &world_id);
  // With no client there is nobody to tell, so the message is dropped before any argument is
  // turned to text.
  if (!frame || !frame->client()) return;
  std::string text;
  for (int i = 0; i < info.Length(); ++i) {
    if (i) text += ' ';
    text += Utf8Of(info.GetIsolate(), info[i]);
  }
  // One stack frame is enough, since only the place of the call is reported. When no script is on
  // the stack the line stays 0 and the source empty.
  v8::Local<v8::StackTrace> stack = v8::StackTrace::CurrentStackTrace(info.GetIsolate(), 1);
  int line = 0;
  std::string source;
  if (stack->GetFrameCount() > 0) {
    v8::Local<v8::StackFrame> top = stack->GetFrame(info.GetIsolate(), 0);
    line = top->GetLineNumber();
    source = Utf8Of(info.GetIsolate(), top->GetScriptName());
  }
  // The cast relies on the installer having passed an integer as data, as the console loop in
  // InstallWindowGlobal does; a new console function has to do the same.
  auto level = static_cast<ConsoleLevel>(info.Data().As<v8::Int32>()->Value());
  frame->client()->DidAddConsoleMessage(*frame, level, text, line, source);
}

// The image of the img element called on, in the calling frame; null when it has none (yet).
const ImageInfo* ImageOf(const v8::FunctionCallbackInfo<v8::Value>& info) {
  int world = 0;
  Frame* frame = CallingFrame(info, &world);
  dom::Node* node = ThisNode(info);
  // Anything but an img leaves the return value unset, so script reads undefined there, not 0.
  if (!frame || !node || !node->IsHtmlElement("img")) return nullptr;
  ImageInfo* image = frame->images().Find(*node);
  // This sets the caller's answer as a side effect: the natural size getters are then done, while
  // `complete` writes its own value over it.
  if (!image) info.GetReturnValue().Set(0);
  return image;
}

}  // namespace

// Fills the global of a context of `frame`. The steps depend on each other, so a new one belongs
// after whatever it reads from the global or the document. Most failures here end the process
// through Check or ToLocalChecked instead of leaving a half-built window.
void InstallWindowGlobal(Frame& frame, v8::Local<v8::Context> context, int world_id) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::HandleScope scope(isolate);
  v8::Context::Scope context_scope(context);
  v8::Local<v8::Object> global = context->Global();
  global->Set(context, ScriptText(isolate, "window"), global).Check();
  global->Set(context, ScriptText(isolate, "self"), global).Check();

  InstallDomException(context);
  // The document object answers the node members for the document node (script_calls.h).
  v8::Local<v8::ObjectTemplate> document_template = v8::ObjectTemplate::New(isolate);
  // The node and event members go on the template before NewInstance, because an object gets what
  // its template holds at the time it is made.
  InstallNodeMembers(isolate, document_template);
  InstallEventTargetMembers(isolate, document_template);
  v8::Local<v8::Object> document = document_template->NewInstance(context).ToLocalChecked();
  SetDocumentObject(context, document);
  SetGetter(context, document, "URL", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    int world = 0;
    // The URL is read from the frame on each access, so it follows moves within the document such
    // as those of history.pushState.
    if (Frame* frame = CallingFrame(info, &world))
      info.GetReturnValue().Set(ScriptText(info.GetIsolate(), frame->url().spec()));
  });
  SetGetter(context, document, "documentElement", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    int world = 0;
    if (Frame* frame = CallingFrame(info, &world)) {
      // The wrapper is asked for in the calling world, since each world has its own wrappers for
      // the same node.
      info.GetReturnValue().Set(WrapperOrNull(*frame, world, frame->document().document_element()));
    }
  });
  SetGetter(context, document, "body", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    int world = 0;
    if (Frame* frame = CallingFrame(info, &world)) {
      info.GetReturnValue().Set(WrapperOrNull(*frame, world, frame->document().body()));
    }
  });
  SetFunction(context, document, "getElementById", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    int world = 0;
    Frame* frame = CallingFrame(info, &world);
    if (!frame) return;
    // A call without an argument looks for the id "undefined", the same text an explicit undefined
    // turns into.
    std::string id = info.Length() > 0 ? Utf8Of(info.GetIsolate(), info[0]) : "undefined";
    info.GetReturnValue().Set(WrapperOrNull(*frame, world, frame->document().GetElementById(id)));
  });
  SetFunction(context, document, "createElement", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    int world = 0;
    Frame* frame = CallingFrame(info, &world);
    if (!frame) return;
    std::string name = info.Length() > 0 ? Utf8Of(info.GetIsolate(), info[0]) : "undefined";
    // Names are kept in lower case and tagName raises them again: createElement("DIV") makes a
    // "div" whose tagName is "DIV". The unsigned char parameter keeps the bytes of non-ASCII text
    // in the range std::tolower accepts.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    // An empty name throws a plain Error and no element is made.
    if (name.empty()) {
      info.GetIsolate()->ThrowException(v8::Exception::Error(ScriptText(info.GetIsolate(), "An element needs a name")));
      return;
    }
    info.GetReturnValue().Set(WrapperOrNull(*frame, world, &frame->document().CreateElement(name)));
  });
  InstallDocumentMembers(context, document);
  InstallDocumentCookieMember(context, document);
  InstallWindowLayoutMembers(context, document);
  // The document has to be on the global before InstallWindowFrameMembers runs further down, which
  // fetches it from there by name.
  global->Set(context, ScriptText(isolate, "document"), document).Check();

  SetGetter(context, global, "frameElement", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    int world = 0;
    Frame* frame = CallingFrame(info, &world);
    // A top frame has no owner element, so it answers null, as does a call for which no frame is
    // found.
    if (!frame || !frame->parent()) {
      info.GetReturnValue().SetNull();
      return;
    }
    // The owner element belongs to the parent's document, so its wrapper is looked up through the
    // parent frame and not the calling one.
    info.GetReturnValue().Set(WrapperOrNull(*frame->parent(), world, frame->owner_element()));
  });

  v8::Local<v8::Object> console = v8::Object::New(isolate);
  // `log` and `info` share a level, so the client cannot tell them apart. A further console
  // function needs only a row here.
  struct {
    const char* name;
    ConsoleLevel level;
  } const levels[] = {{"debug", ConsoleLevel::kVerbose},
                      {"log", ConsoleLevel::kInfo},
                      {"info", ConsoleLevel::kInfo},
                      {"warn", ConsoleLevel::kWarning},
                      {"error", ConsoleLevel::kError}};
  for (const auto& entry : levels) {
    SetFunction(context, console, entry.name, &Console, v8::Integer::New(isolate, static_cast<int>(entry.level)));
  }
  global->Set(context, ScriptText(isolate, "console"), console).Check();

  InstallWindowPageMembers(frame, context, world_id);
  // The DOM's interfaces come after EventTarget, which Node continues.
  if (NodeWrapperTable* wrappers = FrameScriptContexts::WrappersOf(context)) {
    // This table belongs to the context. Where there is none, the interfaces are not installed and
    // the document keeps the prototype it was made with.
    wrappers->interfaces().Install(context);
    v8::Local<v8::Object> prototype;
    // The document was made before the interfaces existed, so it gets its prototype only now. The
    // members set directly on it stay and go before those of the prototype.
    if (wrappers->interfaces().DocumentPrototype(context).ToLocal(&prototype))
      document->SetPrototype(context, prototype).Check();
  }
  InstallEventHandlerProperties(context);
  InstallDomParser(context);
  if (ContextMessagePorts* ports = FrameScriptContexts::PortsOf(context)) ports->Install(context, &ReportListenerError);
  InstallWorkerConstructor(frame, context, world_id);
  InstallDocumentExclusiveAccessMembers(frame, context);
  InstallWindowStorageMembers(context);
  InstallReportError(context);
  InstallMutationObservers(context);
  InstallEverydayGlobals(context);
  InstallMediaQueryLists(context);
  InstallWindowHistoryMembers(context);
  InstallWindowNavigator(context);
  // Needs the "document" property set above; without it, defaultView, hidden and visibilityState
  // would be missing.
  InstallWindowFrameMembers(context);
  InstallHtmlElementMembers(context);
  InstallWindowPermissionMembers(context);
  InstallWindowFileSystemMembers(context);
  // The network classes build on the event target and the everyday globals' Blob, so they come last.
  InstallNetworkMembers(frame, context);
}

// Adds to the template, so wrappers made from it later share these members in whichever context
// they appear. There is no context yet, hence FunctionTemplate in place of the Function that the
// window's helpers use.
void InstallElementMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> element_template) {
  auto getter = [&](const char* name, v8::FunctionCallback callback) {
    element_template->SetAccessorProperty(v8::String::NewFromUtf8(isolate, name).ToLocalChecked(),
                                          v8::FunctionTemplate::New(isolate, callback));
  };
  getter("tagName", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    dom::Node* node = ThisNode(info);
    if (!node || !node->IsElement()) return;
    std::string name = node->local_name();
    // Only HTML elements have their name raised: "div" reads as "DIV", while an SVG
    // "linearGradient" keeps its spelling.
    if (node->element_namespace() == dom::ElementNamespace::kHtml) {
      std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::toupper(c); });
    }
    info.GetReturnValue().Set(ScriptText(info.GetIsolate(), name));
  });
  // A control's value is its value attribute (form_controls.h); a script's setting tells no one.
  element_template->SetAccessorProperty(
      v8::String::NewFromUtf8(isolate, "value").ToLocalChecked(),
      v8::FunctionTemplate::New(isolate,
                                [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                                  dom::Node* node = ThisNode(info);
                                  // On elements that are not form controls `value` reads as
                                  // undefined and setting it does nothing; a control without the
                                  // attribute reads as the empty string.
                                  if (!node || !IsFormControl(*node)) return;
                                  const std::string* value = node->GetAttribute("value");
                                  info.GetReturnValue().Set(ScriptText(info.GetIsolate(), value ? *value : ""));
                                }),
      v8::FunctionTemplate::New(isolate, [](const v8::FunctionCallbackInfo<v8::Value>& info) {
        dom::Node* node = ThisNode(info);
        if (!node || !IsFormControl(*node) || info.Length() < 1) return;
        node->SetAttribute("value", Utf8Of(info.GetIsolate(), info[0]));
      }));
  // Setting the text replaces the element's children (child frames among them) with one text node.
  element_template->SetAccessorProperty(
      v8::String::NewFromUtf8(isolate, "textContent").ToLocalChecked(),
      v8::FunctionTemplate::New(isolate,
                                [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                                  if (dom::Node* node = ThisNode(info)) {
                                    info.GetReturnValue().Set(ScriptText(info.GetIsolate(), node->TextContent()));
                                  }
                                }),
      v8::FunctionTemplate::New(isolate, [](const v8::FunctionCallbackInfo<v8::Value>& info) {
        int world = 0;
        Frame* frame = CallingFrame(info, &world);
        dom::Node* node = ThisNode(info);
        if (!frame || !node || info.Length() < 1) return;
        // Null and undefined clear the text as an empty string does; other values are turned to
        // text, so 0 becomes "0".
        const std::string text = info[0]->IsNullOrUndefined() ? std::string() : Utf8Of(info.GetIsolate(), info[0]);
        // The batch spans the removals and the append, and ends with the function, on the early
        // return in the loop as well.
        ScopedMutationBatch batch(*frame);
        // The first child is asked for anew on each pass instead of stepping to a sibling, since a
        // removal may let script change the list in between.
        while (dom::Node* child = node->first_child()) {
          RemoveFromScript(*frame, *child);
          // Without this check the loop would run forever on a child that stays first. The new
          // text is not added in that case.
          if (node->first_child() == child) return;  // a node that cannot leave (the script moved it back)
        }
        // Setting an empty text leaves the element with no children at all, not with an empty text
        // node.
        if (!text.empty()) AppendChildFromScript(*frame, *node, node->document().CreateText(text));
      }));
  getter("contentWindow", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    int world = 0;
    Frame* frame = CallingFrame(info, &world);
    dom::Node* node = ThisNode(info);
    Frame* child = frame && node ? ChildFrameOwnedBy(*frame, *node) : nullptr;
    v8::Local<v8::Context> child_context =
        child ? child->script_contexts().ContextForWorld(world) : v8::Local<v8::Context>();
    // Null covers an element that owns no child frame as well as a child frame with no context in
    // the caller's world.
    if (child_context.IsEmpty()) {
      info.GetReturnValue().SetNull();
      return;
    }
    info.GetReturnValue().Set(child_context->Global());
  });
  auto method = [&](const char* name, v8::FunctionCallback callback) {
    element_template->Set(isolate, name, v8::FunctionTemplate::New(isolate, callback));
  };
  method("appendChild", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    int world = 0;
    Frame* frame = CallingFrame(info, &world);
    dom::Node* parent = ThisNode(info);
    dom::Node* child = info.Length() > 0 ? NodeWrapperTable::NodeOf(info[0]) : nullptr;
    // The append is tried only once frame, parent and child are all there. A missing argument, a
    // value that is no node and a refused append all end in the same exception.
    if (!frame || !parent || !child || !AppendChildFromScript(*frame, *parent, *child)) {
      info.GetIsolate()->ThrowException(
          v8::Exception::Error(ScriptText(info.GetIsolate(), "The node cannot be appended here")));
      return;
    }
    // Handing back the argument itself keeps its identity: appendChild(x) === x.
    info.GetReturnValue().Set(info[0]);
  });
  method("removeChild", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    int world = 0;
    Frame* frame = CallingFrame(info, &world);
    dom::Node* parent = ThisNode(info);
    dom::Node* child = info.Length() > 0 ? NodeWrapperTable::NodeOf(info[0]) : nullptr;
    // Only a direct child qualifies. A grandchild, or a node that was already taken out, throws
    // and leaves the tree unchanged.
    if (!frame || !parent || !child || child->parent() != parent) {
      info.GetIsolate()->ThrowException(
          v8::Exception::Error(ScriptText(info.GetIsolate(), "The node is not a child of this node")));
      return;
    }
    RemoveFromScript(*frame, *child);
    info.GetReturnValue().Set(info[0]);
  });
  method("remove", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    int world = 0;
    Frame* frame = CallingFrame(info, &world);
    // Unlike removeChild this throws nothing: without a frame or a node the call has no effect.
    if (dom::Node* node = ThisNode(info); frame && node) RemoveFromScript(*frame, *node);
  });
  method("setAttribute", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    int world = 0;
    Frame* frame = CallingFrame(info, &world);
    dom::Node* node = ThisNode(info);
    // With fewer than two arguments the call is ignored without an exception.
    if (!node || !node->IsElement() || info.Length() < 2) return;
    std::string name = Utf8Of(info.GetIsolate(), info[0]);
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    const std::string value = Utf8Of(info.GetIsolate(), info[1]);
    // With a calling frame the change goes through tree_mutation.h, with the frame at hand;
    // without one the attribute is still stored, straight on the node.
    if (frame) {
      SetAttributeFromScript(*frame, *node, name, value);
    } else {
      node->SetAttribute(name, value);
    }
  });
  element_template->Set(isolate, "getAttribute",
                        v8::FunctionTemplate::New(isolate, [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                          dom::Node* node = ThisNode(info);
                          if (!node) return;
                          const std::string* value = node->GetAttribute(Utf8Of(info.GetIsolate(), info[0]));
                          // An absent attribute gives null and one set to nothing gives the empty
                          // string, so script can tell the two apart.
                          if (value) {
                            info.GetReturnValue().Set(ScriptText(info.GetIsolate(), *value));
                          } else {
                            info.GetReturnValue().SetNull();
                          }
                        }));
  // An img element's natural size once its image decoded (0 before, and for a broken one), and whether its
  // load is over.
  getter("naturalWidth", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    // When there is no image record, ImageOf has already answered 0 for an img, so nothing is left
    // to do here.
    if (const ImageInfo* image = ImageOf(info)) info.GetReturnValue().Set(image->natural_width);
  });
  getter("naturalHeight", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    if (const ImageInfo* image = ImageOf(info)) info.GetReturnValue().Set(image->natural_height);
  });
  getter("complete", [](const v8::FunctionCallbackInfo<v8::Value>& info) {
    dom::Node* node = ThisNode(info);
    if (!node || !node->IsHtmlElement("img")) return;
    const ImageInfo* image = ImageOf(info);
    // An img with no record counts as complete, since nothing is loading for it. The boolean
    // replaces the 0 that ImageOf may have set.
    info.GetReturnValue().Set(!image || image->state != ImageState::kLoading);
  });
  InstallElementExclusiveAccessMembers(isolate, element_template);
  InstallElementLayoutMembers(isolate, element_template);
  InstallCanvasMembers(isolate, element_template);
  InstallNodeMembers(isolate, element_template);
  InstallEventTargetMembers(isolate, element_template);
}

}  // namespace web
