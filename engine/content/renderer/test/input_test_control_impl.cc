/*
 * Acts on a renderer's pages for tests: a request names a frame by routing id and mostly an
 * element by its id, hands them to a web:: input function or sets state, and answers whether they
 * were found. Find is the common first step of the element requests and answers false itself on a
 * miss; RequestTextCheck needs only the frame. Every answer is posted through
 * ReplyAfterPostedWork, not run directly. Two dump functions walk all frames and become sections
 * of the renderer test control's dump, so a test can act here and read the effect there.
 */
#include "engine/content/renderer/test/input_test_control_impl.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/task/task_runner.h"
#include "engine/content/renderer/renderer_impl.h"
#include "engine/content/renderer/test/renderer_test_control_impl.h"
#include "engine/renderer/dom/document.h"
#include "engine/renderer/web/form_controls.h"
#include "engine/renderer/web/form_input.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_tree.h"

namespace content {
namespace {

// Answers once the tasks the call posted have run: they were posted first.
void ReplyAfterPostedWork(InputTestControl::Reply reply, bool found) {
  // Only tasks queued by now are waited for: work that those tasks post in turn lands behind the
  // reply.
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(base::BindOnce(std::move(reply), found));
}

// Visits parents before their children, one top frame's tree after another. The step to the next
// frame reads the current one after `visit` returns, so a visitor must not remove frames.
template <typename Visit>
void ForEachFrame(RendererImpl* renderer, Visit visit) {
  for (web::Frame* top : renderer->frames().TopFrames()) {
    for (web::Frame* frame = top; frame; frame = web::NextFrameInPreOrder(frame, top)) visit(*frame);
  }
}

// Gives {routing id: [{text, state, ranges}]}, where a range is a [location, length] pair: a
// result at location 5 with length 3 becomes [5, 3].
base::Value DumpTextChecks(RendererImpl* renderer) {
  base::Value::Dict frames;
  ForEachFrame(renderer, [&](web::Frame& frame) {
    base::Value::List checks;
    for (const auto& record : frame.text_checks().records()) {
      base::Value::Dict check;
      check.Set("text", base::UTF16ToUTF8(record->text));
      check.Set("state", web::TextCheckStateName(record->state));
      base::Value::List ranges;
      for (const web::TextCheckResult& result : record->results) {
        base::Value::List range;
        range.Append(result.location);
        range.Append(result.length);
        ranges.Append(std::move(range));
      }
      check.Set("ranges", std::move(ranges));
      checks.Append(std::move(check));
    }
    // Frames without checks are left out. Dictionary keys are strings, so routing id 4 is found
    // under "4".
    if (!checks.empty()) frames.Set(base::NumberToString(frame.routing_id()), std::move(checks));
  });
  return base::Value(std::move(frames));
}

// Null stands for two cases, no element and an element without an id attribute, so a null
// "focused" does not prove that nothing has the focus.
base::Value IdOf(const dom::Node* element) {
  const std::string* id = element ? element->GetAttribute("id") : nullptr;
  return id ? base::Value(*id) : base::Value();
}

base::Value DumpFormControls(RendererImpl* renderer) {
  base::Value::Dict frames;
  ForEachFrame(renderer, [&](web::Frame& frame) {
    base::Value::List controls;
    dom::Node& root = frame.document().root();
    // Pre-order within the root lists the controls in document order, nested ones included.
    for (dom::Node* node = root.first_child(); node; node = dom::NextInPreOrder(node, &root)) {
      if (!web::IsFormControl(*node)) continue;
      const web::FormControlState* state = frame.form_controls().Find(*node);
      base::Value::Dict control;
      control.Set("id", IdOf(node));
      control.Set("value", base::UTF16ToUTF8(web::EditingValue(*node)));
      // A control for which the frame holds no state counts as not autofilled.
      control.Set("autofillState", state ? state->autofill_state : web::kNotAutofilledState);
      controls.Append(std::move(control));
    }
    // A frame without form controls is left out even when one of its elements has the focus.
    if (controls.empty()) return;
    base::Value::Dict dict;
    dict.Set("focused", IdOf(frame.focused_element()));
    dict.Set("controls", std::move(controls));
    frames.Set(base::NumberToString(frame.routing_id()), std::move(dict));
  });
  return base::Value(std::move(frames));
}

}  // namespace

InputTestControlImpl::InputTestControlImpl(RendererImpl* renderer) : renderer_(renderer) {}

InputTestControlImpl::~InputTestControlImpl() = default;

void InputTestControlImpl::Bind(ipc::PendingReceiver<InputTestControl> receiver) {
  receivers_.Add(this, std::move(receiver));
}

void InputTestControlImpl::AddDumpSections(RendererTestControlImpl& control) {
  // The callbacks bind the renderer's raw pointer, so they still work after this object is reset,
  // which WillDestroyRenderer does first.
  control.AddDumpSection("textChecks", base::BindRepeating(&DumpTextChecks, renderer_));
  control.AddDumpSection("formControls", base::BindRepeating(&DumpFormControls, renderer_));
}

// `reply` comes by reference because it is moved from only on failure. After true the caller still
// holds it and must answer it; after false the caller must return without touching it.
bool InputTestControlImpl::Find(int32_t routing_id, const std::string& element_id, web::Frame** frame,
                                dom::Node** element, Reply& reply) {
  *frame = renderer_->frames().FromRoutingId(routing_id);
  *element = *frame ? (*frame)->document().GetElementById(element_id) : nullptr;
  if (*element) return true;
  ReplyAfterPostedWork(std::move(reply), false);
  return false;
}

void InputTestControlImpl::Focus(int32_t routing_id, std::string element_id, Reply reply) {
  // Find writes both pointers on every path, so they need no initial values.
  web::Frame* frame;
  dom::Node* element;
  if (!Find(routing_id, element_id, &frame, &element, reply)) return;
  web::FocusElement(*frame, element);
  // True says that the element was found, not that the focus moved; the other element requests
  // answer in the same way.
  ReplyAfterPostedWork(std::move(reply), true);
}

void InputTestControlImpl::Click(int32_t routing_id, std::string element_id, Reply reply) {
  web::Frame* frame;
  dom::Node* element;
  if (!Find(routing_id, element_id, &frame, &element, reply)) return;
  web::ClickNode(*frame, *element);
  ReplyAfterPostedWork(std::move(reply), true);
}

void InputTestControlImpl::Type(int32_t routing_id, std::string element_id, std::string text, Reply reply) {
  web::Frame* frame;
  dom::Node* element;
  if (!Find(routing_id, element_id, &frame, &element, reply)) return;
  web::TypeIntoControl(*frame, *element, text);
  ReplyAfterPostedWork(std::move(reply), true);
}

void InputTestControlImpl::PressKey(int32_t routing_id, std::string element_id, int32_t key_code, Reply reply) {
  web::Frame* frame;
  dom::Node* element;
  if (!Find(routing_id, element_id, &frame, &element, reply)) return;
  web::PressKey(*frame, *element, key_code);
  ReplyAfterPostedWork(std::move(reply), true);
}

void InputTestControlImpl::OpenDataListChooser(int32_t routing_id, std::string element_id, Reply reply) {
  web::Frame* frame;
  dom::Node* element;
  if (!Find(routing_id, element_id, &frame, &element, reply)) return;
  // An element that has no list to offer still gets the answer true, since nothing from this call
  // reaches the reply.
  web::OpenDataListChooser(*frame, *element);
  ReplyAfterPostedWork(std::move(reply), true);
}

void InputTestControlImpl::SetBounds(int32_t routing_id, std::string element_id, int32_t x, int32_t y, int32_t width,
                                     int32_t height, Reply reply) {
  web::Frame* frame;
  dom::Node* element;
  if (!Find(routing_id, element_id, &frame, &element, reply)) return;
  // Replaces the whole rectangle: 10, 20, 100, 30 is kept as x 10, y 20, width 100 and height 30.
  frame->form_controls().Of(*element).bounds = web::ElementBounds{x, y, width, height};
  ReplyAfterPostedWork(std::move(reply), true);
}

// Asks for one check per text, in the order given. With an existing frame the answer is true even
// for an empty list; how far each check has come is shown by the "textChecks" section.
void InputTestControlImpl::RequestTextCheck(int32_t routing_id, std::vector<std::u16string> texts, Reply reply) {
  web::Frame* frame = renderer_->frames().FromRoutingId(routing_id);
  if (frame) {
    for (std::u16string& text : texts) frame->RequestTextCheck(std::move(text));
  }
  ReplyAfterPostedWork(std::move(reply), frame != nullptr);
}

}  // namespace content
