/*
 * Holds one frame's state, replaces its document and passes its notices to observers.
 * CommitDocument tears down whatever belongs to the old document, installs an empty one and tells
 * the observers last. BeginAnimationFrame is driven by the frame's own begin_frames_ and runs page
 * callbacks that can destroy the frame, so it checks for that between worlds.
 */
#include "engine/renderer/web/frame.h"

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/strings/string_util.h"

namespace web {

Frame::Frame(v8::Isolate* isolate, int routing_id, int frame_tree_node_id)
    : routing_id_(routing_id),
      frame_tree_node_id_(frame_tree_node_id),
      url_("about:blank"),
      document_(std::make_unique<dom::Document>()),
      begin_frames_(base::BindRepeating(&Frame::BeginAnimationFrame, base::Unretained(this))),
      script_contexts_(isolate, this) {}

// Members go in reverse order of declaration: owned observers first, while the observer list still
// exists, then the script contexts, and only later begin_frames_ and the document. Reordering the
// fields changes this.
Frame::~Frame() = default;

Frame* Frame::top() {
  Frame* frame = this;
  while (frame->parent_) frame = frame->parent_;
  return frame;
}

void Frame::AddObserver(FrameObserver* observer) {
  observers_.AddObserver(observer);
  // Context notices come from a list of their own, so an observer has to be in both, and
  // RemoveObserver has to undo both.
  script_contexts_.AddObserver(observer);
}

void Frame::RemoveObserver(FrameObserver* observer) {
  observers_.RemoveObserver(observer);
  script_contexts_.RemoveObserver(observer);
}

void Frame::AddOwnedObserver(std::unique_ptr<FrameObserver> observer) {
  AddObserver(observer.get());
  // Moving the pointer leaves the object where it is, so the address registered above stays valid.
  owned_observers_.push_back(std::move(observer));
}

void Frame::ReleaseScriptContexts() { script_contexts_.ReleaseAll(); }

void Frame::BeginAnimationFrame(base::TimeTicks frame_time) {
  v8::HandleScope scope(script_contexts_.isolate());
  // A callback may end the frame, or its document with every context.
  base::WeakPtr<BeginFrameSource> alive = begin_frames_.GetWeakPtr();
  for (int world_id : script_contexts_.WorldIds()) {
    // Looked up anew for each world, since an earlier world's callback may have released the
    // contexts.
    ContextEventLoop* loop = ContextEventLoop::FromContext(script_contexts_.ExistingContext(world_id));
    if (loop && loop->HasAnimationFrameCallbacks()) loop->RunAnimationFrameCallbacks(frame_time);
    if (!alive) return;
  }
}

void Frame::CommitDocument(const net::Url& url) {
  // Loads and sockets end first, while the old contexts and nodes still exist.
  subresource_loader_.CancelAll();
  web_sockets_.CloseAll();
  ReleaseScriptContexts();
  // The old document's nodes go only after its wrappers were detached by the release.
  document_ = std::make_unique<dom::Document>();
  inserted_style_sheets_.Clear();
  plugins_.Clear();
  images_.Clear();
  layout_.ForgetDocument();
  canvases_.Clear();
  // These are plain pointers into the document just destroyed, so they must be cleared before an
  // observer can read them. No blur is sent for the lost focus.
  focused_element_ = nullptr;
  pressed_element_ = nullptr;
  current_script_ = nullptr;
  hovered_element_ = nullptr;
  form_controls_.Clear();
  text_checks_.Clear();
  url_ = url;
  origin_ = net::Origin::Create(url);
  shows_initial_empty_document_ = false;
  // Last, so observers find the new URL, origin and empty document in place.
  for (FrameObserver& observer : observers_) observer.DidClearWindowObject();
}

bool Frame::DispatchInterfaceRequest(const std::string& name, ipc::Connection& connection, uint32_t endpoint) {
  for (FrameObserver& observer : observers_) {
    if (observer.OnAssociatedInterfaceRequest(name, connection, endpoint)) return true;
  }
  return false;
}

void Frame::NotifyFocusedElementChanged(dom::Node* element) {
  for (FrameObserver& observer : observers_) observer.FocusedElementChanged(element);
}

void Frame::NotifyMeaningfulLayout(FrameObserver::MeaningfulLayout layout) {
  for (FrameObserver& observer : observers_) observer.DidMeaningfulLayout(layout);
}

bool Frame::DocumentHasContent() const {
  const dom::Node* body = document_->body();
  if (!body) return false;
  // Only direct children are examined: an empty div counts as content, while a body holding just
  // line breaks or a comment does not.
  for (const dom::Node* child = body->first_child(); child; child = child->next_sibling()) {
    if (child->IsElement()) return true;
    if (child->type() == dom::NodeType::kText &&
        !base::TrimWhitespaceASCII(child->TextContent(), base::TRIM_ALL).empty())
      return true;
  }
  return false;
}

void Frame::NotifyFocusChangeCompleted() {
  for (FrameObserver& observer : observers_) observer.DidCompleteFocusChange();
}

void Frame::NotifyDocumentElementCreated() {
  for (FrameObserver& observer : observers_) observer.DidCreateDocumentElement();
}

}  // namespace web

namespace web {

void Frame::CommitTextToFocusedField(std::string_view text) {
  dom::Node* field = focused_element_;
  if (!field || !(field->IsHtmlElement("input") || field->IsHtmlElement("textarea"))) return;
  const std::string* value = field->GetAttribute("value");
  // Appends at the end whatever the selection: "ab" and then "c" gives "abc". Unlike
  // TypeIntoControl, this fires no input event and leaves the autofill state alone.
  field->SetAttribute("value", (value ? *value : std::string()) + std::string(text));
}

}  // namespace web
