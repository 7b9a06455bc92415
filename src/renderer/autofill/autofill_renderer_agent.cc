/*
 * Turns the engine's focus, pointer, key and value notices for one frame into show and hide calls
 * on the popup driver. Each trigger that shows goes through ShowSuggestions, which checks the
 * control, its value and its caret against that trigger's options. A click on the focused input is
 * recognised over several notices, through two flags that the pointer press, the focus change and
 * its completion share. The picked value comes back over a separate pipe, bound when the other
 * side requests the interface. Once the frame is destroyed frame_ is null, which the handlers that
 * need the frame check first.
 */
#include "src/renderer/autofill/autofill_renderer_agent.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/task/task_runner.h"
#include "engine/ipc/pipe_endpoint.h"
#include "engine/renderer/web/frame.h"
#include "src/renderer/browser_interface.h"

namespace autofill {
namespace {

constexpr ShowOptions kSecondClickOptions{.allow_empty_value = true, .require_caret_at_end = false};
constexpr ShowOptions kValueChangedOptions{.allow_empty_value = true, .require_caret_at_end = true};
constexpr ShowOptions kArrowKeyOptions{.allow_empty_value = true, .require_caret_at_end = false};
constexpr ShowOptions kChooserOptions{.allow_empty_value = true, .require_caret_at_end = false};
constexpr ShowOptions kOptionsChangedOptions{.allow_empty_value = false, .require_caret_at_end = true};

std::u16string Cut(std::u16string text) {
  if (text.size() > kMaxValueLength) text.resize(kMaxValueLength);
  return text;
}

}  // namespace

AutofillRendererAgent::AutofillRendererAgent(web::Frame& frame, DriverBinder bind_driver)
    : frame_(&frame), bind_driver_(std::move(bind_driver)) {
  // Takes only the client slot; the owner must also add the agent as an observer to have the focus
  // and frame notices delivered.
  frame.set_autofill_client(this);
}

AutofillRendererAgent::~AutofillRendererAgent() {
  if (!frame_) return;
  // Another client may hold the slot by now, so only the agent's own registration is cleared.
  if (frame_->autofill_client() == this) frame_->set_autofill_client(nullptr);
  frame_->RemoveObserver(this);
}

void AutofillRendererAgent::ShowSuggestions(dom::Node& element, const ShowOptions& options) {
  if (!frame_) return;
  const web::FormControlState* state = frame_->form_controls().Find(element);
  const bool previewing = state && state->suggested_value;
  // These returns leave a popup as it is, while the value and caret check below hides it.
  if (web::IsDisabled(element) || web::IsReadOnly(element) || previewing) return;
  if (web::IsInputElement(element) && !web::IsTextField(element)) return;

  const std::u16string value = web::EditingValue(element);
  // Without a recorded selection the caret counts as at the end. For the value "abc" a selection
  // of (3, 3) passes, while (2, 2) and the range (1, 3) do not.
  bool caret_at_end = true;
  if (state && state->selection) {
    caret_at_end = state->selection->first == state->selection->second && state->selection->second == value.size();
  }
  if (value.size() > kMaxValueLength || (value.empty() && !options.allow_empty_value) ||
      (options.require_caret_at_end && !caret_at_end)) {
    HidePopup();
    return;
  }

  std::vector<std::u16string> values;
  std::vector<std::u16string> labels;
  if (web::IsInputElement(element)) {
    for (web::DataListOption& option : web::DataListOptions(element)) {
      if (values.size() == kMaxSuggestions) break;
      // The label goes first because it is compared with the value that the next line moves away.
      // One push to each list per option keeps them paired by index.
      labels.push_back(option.label == option.value ? std::u16string() : Cut(std::move(option.label)));
      values.push_back(Cut(std::move(option.value)));
    }
  }
  // Without layout the bounds are the engine's record, already in the window's coordinates.
  const web::ElementBounds bounds = state ? state->bounds : web::ElementBounds();
  if (page_ipc::FormSuggestionDriver* driver = GetDriver()) {
    driver->ShowPopup(bounds.x, bounds.y, std::max(bounds.width, 0), std::max(bounds.height, 0), std::move(values),
                      std::move(labels));
  }
}

void AutofillRendererAgent::AcceptDataListSuggestion(std::u16string value) {
  if (!frame_) return;
  dom::Node* focused = frame_->focused_element();
  // The pick arrives later over the pipe, so it goes to the input focused now, and is dropped if
  // the focus is on anything else.
  if (!focused || !web::IsFormControl(*focused) || !web::IsInputElement(*focused)) return;
  web::SetAutofilledValue(*focused, frame_->form_controls(), value);
}

void AutofillRendererAgent::FocusedElementChanged(dom::Node* /*element*/) {
  last_click_on_focused_ = false;
  focused_before_ = false;
  HidePopup();
}

// The first click into an input finds both flags false and only sets focused_before_. A second
// press there sets last_click_on_focused_, and the next completion shows the suggestions.
void AutofillRendererAgent::DidCompleteFocusChange() {
  dom::Node* focused = frame_ ? frame_->focused_element() : nullptr;
  if (!focused || !web::IsFormControl(*focused)) return;
  if (last_click_on_focused_ && focused_before_ && web::IsInputElement(*focused)) {
    ShowSuggestions(*focused, kSecondClickOptions);
  }
  // The press is used up, so a later completion without a new one shows nothing.
  last_click_on_focused_ = false;
  focused_before_ = true;
}

void AutofillRendererAgent::DidClearWindowObject() {
  // A show posted for the old document's element has nothing left to show.
  weak_factory_.InvalidateWeakPtrs();
}

void AutofillRendererAgent::OnFrameDestroyed() {
  receiver_.reset();
  receiver_weak_factory_.InvalidateWeakPtrs();
  weak_factory_.InvalidateWeakPtrs();
  if (frame_->autofill_client() == this) frame_->set_autofill_client(nullptr);
  frame_->RemoveObserver(this);
  // Comes last, as the steps above still use the frame; the destructor then returns early and does
  // not touch it.
  frame_ = nullptr;
}

bool AutofillRendererAgent::OnAssociatedInterfaceRequest(const std::string& name, ipc::Connection& connection,
                                                         uint32_t endpoint) {
  if (name != page_ipc::FormSuggestionAgent::kName) return false;
  // A repeated request replaces the earlier binding.
  receiver_.reset();
  receiver_.Bind(ipc::TakeReceiver<page_ipc::FormSuggestionAgent>(connection, endpoint));
  receiver_.set_disconnect_handler(base::BindOnce(
      [](base::WeakPtr<AutofillRendererAgent> agent) {
        if (agent) agent->receiver_.reset();
      },
      receiver_weak_factory_.GetWeakPtr()));
  return true;
}

void AutofillRendererAgent::TextFieldDidEndEditing(dom::Node& /*input*/) { HidePopup(); }

void AutofillRendererAgent::UserChangedValue(dom::Node& control) {
  if (!frame_ || !frame_->is_processing_user_gesture()) return;
  // Drops a show still waiting from an earlier edit, so several edits before the task runs give
  // one show, which reads the value and caret as they are then.
  weak_factory_.InvalidateWeakPtrs();
  base::SequencedTaskRunner::CurrentDefaultHandle::Get()->PostTask(base::BindOnce(
      [](base::WeakPtr<AutofillRendererAgent> agent, dom::Node* control) {
        if (agent) agent->ShowSuggestions(*control, kValueChangedOptions);
      },
      weak_factory_.GetWeakPtr(), &control));
}

void AutofillRendererAgent::TextFieldDidReceiveKeyDown(dom::Node& input, int key_code) {
  if (key_code == kDownArrowKeyCode || key_code == kUpArrowKeyCode) ShowSuggestions(input, kArrowKeyOptions);
}

void AutofillRendererAgent::DidReceivePointerDownInNode(dom::Node& node) {
  last_click_on_focused_ = frame_ && frame_->focused_element() == &node;
}

void AutofillRendererAgent::OpenTextDataListChooser(dom::Node& input) { ShowSuggestions(input, kChooserOptions); }

void AutofillRendererAgent::DataListOptionsChanged(dom::Node& input) {
  // A list that changes under the input the user is in refreshes what it suggests.
  if (frame_ && frame_->focused_element() == &input) ShowSuggestions(input, kOptionsChangedOptions);
}

// Can return null when the frame has no connection to the main process; the next call then tries
// to bind again.
page_ipc::FormSuggestionDriver* AutofillRendererAgent::GetDriver() {
  if (!driver_.is_bound() && frame_) {
    if (bind_driver_) {
      bind_driver_.Run(driver_.BindNewPipeAndPassReceiver());
    } else {
      renderer::BindBrowserInterface(*frame_, &driver_);
    }
  }
  return driver_.is_bound() ? driver_.get() : nullptr;
}

// Sent without tracking whether a popup is open, so callers may hide repeatedly.
void AutofillRendererAgent::HidePopup() {
  if (page_ipc::FormSuggestionDriver* driver = GetDriver()) driver->HidePopup();
}

}  // namespace autofill
