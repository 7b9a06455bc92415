#include "engine/renderer/web/user_input_events.h"

#include <vector>

#include "engine/renderer/dom/document.h"
#include "engine/renderer/web/event_target.h"
#include "engine/renderer/web/form_controls.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_script_contexts.h"
#include "engine/renderer/web/script_calls.h"
#include "engine/renderer/web/script_text.h"

namespace web {
namespace {

std::string TypeOf(const dom::Node& input) {
  const std::string* type = input.GetAttribute("type");
  std::string lower = type ? *type : "";
  for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c);
  return lower;
}

bool IsChecked(const dom::Node& node) { return node.GetAttribute("checked") != nullptr; }

void SetChecked(dom::Node& node, bool checked) {
  if (checked) {
    node.SetAttribute("checked", "");
  } else {
    node.RemoveAttribute("checked");
  }
}

dom::Node* FormOf(const dom::Node& node) {
  for (dom::Node* n = node.parent(); n; n = n->parent()) {
    if (n->IsHtmlElement("form")) return n;
  }
  return nullptr;
}

bool IsSubmitButton(const dom::Node& node) {
  if (node.IsHtmlElement("button")) {
    const std::string type = TypeOf(node);
    return type.empty() || type == "submit";
  }
  return node.IsHtmlElement("input") && (TypeOf(node) == "submit" || TypeOf(node) == "image");
}

// The element whose default action a click on `target` runs: the target or its nearest ancestor that has one.
dom::Node* ActivationTarget(dom::Node& target) {
  for (dom::Node* n = &target; n && n->IsElement(); n = n->parent()) {
    if (IsCheckable(*n) || IsSubmitButton(*n) || (n->IsHtmlElement("a") && n->GetAttribute("href"))) return n;
  }
  return nullptr;
}

// The checked radio button of `radio`'s group other than itself: same name, same form.
dom::Node* CheckedRadioBeside(dom::Node& radio) {
  const std::string* name = radio.GetAttribute("name");
  if (!name || name->empty()) return nullptr;
  dom::Node* form = FormOf(radio);
  dom::Node* root = form ? form : &radio.document().root();
  for (dom::Node* n = root; n; n = dom::NextInPreOrder(n, root)) {
    if (n == &radio || !n->IsHtmlElement("input") || TypeOf(*n) != "radio" || !IsChecked(*n)) continue;
    const std::string* other = n->GetAttribute("name");
    if (other && *other == *name && FormOf(*n) == form) return n;
  }
  return nullptr;
}

}  // namespace

bool IsCheckable(const dom::Node& node) {
  return node.IsHtmlElement("input") && (TypeOf(node) == "checkbox" || TypeOf(node) == "radio") && !IsDisabled(node);
}

bool FireUserEvent(Frame& frame, dom::Node& target, const UserEvent& event) {
  v8::Isolate* isolate = frame.script_contexts().isolate();
  dom::Document* document = &frame.document();
  bool canceled = false;
  for (int world : frame.script_contexts().WorldIds()) {
    // A listener of an earlier world may have moved the target out or committed another document.
    if (&frame.document() != document || !target.IsConnected()) break;
    v8::HandleScope handle_scope(isolate);
    v8::Local<v8::Context> context = frame.script_contexts().ExistingContext(world);
    if (context.IsEmpty()) continue;
    v8::Context::Scope context_scope(context);
    v8::MicrotasksScope microtasks(isolate, v8::MicrotasksScope::kRunMicrotasks);
    v8::TryCatch try_catch(isolate);
    v8::Local<v8::Object> global = context->Global();
    v8::Local<v8::Value> event_class;
    if (!global->Get(context, ScriptText(isolate, event.class_name)).ToLocal(&event_class) ||
        !event_class->IsFunction()) {
      continue;
    }
    v8::Local<v8::Object> init = v8::Object::New(isolate);
    auto set = [&](const char* name, v8::Local<v8::Value> value) {
      init->Set(context, ScriptText(isolate, name), value).Check();
    };
    set("bubbles", v8::Boolean::New(isolate, event.bubbles));
    set("cancelable", v8::Boolean::New(isolate, event.cancelable));
    set("view", global);
    set("detail", v8::Integer::New(isolate, event.detail));
    if (!event.key.empty()) set("key", ScriptText(isolate, event.key));
    if (!event.input_type.empty()) {
      set("inputType", ScriptText(isolate, event.input_type));
      set("data", ScriptText(isolate, event.data));
    }
    if (event.related_target) set("relatedTarget", WrapperOrNull(frame, world, event.related_target));
    v8::Local<v8::Value> args[] = {ScriptText(isolate, event.type), init};
    v8::Local<v8::Object> made;
    if (!event_class.As<v8::Function>()->NewInstance(context, 2, args).ToLocal(&made)) continue;
    if (DispatchTrustedEvent(context, WrapperOrNull(frame, world, &target), made)) canceled = true;
  }
  return canceled;
}

void RunClickActivation(Frame& frame, dom::Node& target) {
  dom::Node* activator = ActivationTarget(target);
  const bool checkable = activator && IsCheckable(*activator);
  const bool was_checked = checkable && IsChecked(*activator);
  dom::Node* previous_radio = nullptr;
  // A check box or radio button shows its new state to the click's listeners already.
  if (checkable && TypeOf(*activator) == "checkbox") {
    SetChecked(*activator, !was_checked);
  } else if (checkable) {
    previous_radio = CheckedRadioBeside(*activator);
    if (previous_radio) SetChecked(*previous_radio, false);
    SetChecked(*activator, true);
  }
  UserEvent click;
  click.class_name = "MouseEvent";
  click.type = "click";
  click.detail = 1;
  const bool canceled = FireUserEvent(frame, target, click);
  if (!activator || &activator->document() != &frame.document()) return;
  if (checkable) {
    if (canceled) {
      SetChecked(*activator, was_checked);
      if (previous_radio) SetChecked(*previous_radio, true);
      return;
    }
    if (IsChecked(*activator) == was_checked) return;
    for (const char* type : {"input", "change"}) {
      UserEvent changed;
      changed.type = type;
      changed.cancelable = false;
      FireUserEvent(frame, *activator, changed);
    }
    return;
  }
  if (canceled) return;
  // The form hears it; sending it is the page's network road.
  if (IsSubmitButton(*activator)) {
    UserEvent submit;
    submit.type = "submit";
    if (dom::Node* form = FormOf(*activator)) FireUserEvent(frame, *form, submit);
  }
}

}  // namespace web
