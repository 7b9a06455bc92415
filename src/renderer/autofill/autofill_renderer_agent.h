#pragma once

// A frame's data-list suggestions: the agent hears the engine's focus and form notices for the frame, decides
// when the focused input's suggestions are due, sends them with the input's bounds to the main process's popup
// (page_ipc::FormSuggestionDriver, bound on the first show or hide), hides the popup when it is obsolete, and
// puts the suggestion the user picked there into the input (page_ipc::FormSuggestionAgent), as autofilled.
//
//   frame.AddOwnedObserver(std::make_unique<autofill::AutofillRendererAgent>(frame));
//
// When suggestions are due, and with which options (suggest for an empty value; require the caret at the end):
//   a click into the input that already has the focus      empty allowed, caret anywhere
//   the user changed the value (a task posted at once)     empty allowed, caret at the end
//   the down (40) or up (38) arrow in a text field          empty allowed, caret anywhere
//   the user opened the input's data-list chooser           empty allowed, caret anywhere
//   a script changed the list's options, the input focused  not for an empty value, caret at the end
// A disabled, read-only or previewing control gets none, nor an input that is not a text field; a value longer
// than 1024 units hides the popup. At most 512 values and labels are sent, each cut to 1024 units; a label equal
// to its value is sent empty.
//
// Owned by its frame; renderer main thread only.

#include <string>

#include "engine/base/functional/callback.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "engine/renderer/web/form_controls.h"
#include "engine/renderer/web/frame_observer.h"
#include "src/common/page_ipc/form_suggestion_agent.h"
#include "src/common/page_ipc/form_suggestion_driver.h"

namespace web {
class Frame;
}

namespace autofill {

inline constexpr size_t kMaxValueLength = 1024;
inline constexpr size_t kMaxSuggestions = 512;
inline constexpr int kDownArrowKeyCode = 40;
inline constexpr int kUpArrowKeyCode = 38;

struct ShowOptions {
  bool allow_empty_value = false;
  bool require_caret_at_end = false;
};

class AutofillRendererAgent : public web::FrameObserver,
                              public web::AutofillClient,
                              public page_ipc::FormSuggestionAgent {
 public:
  // Binds the driver's pipe when the agent first needs it; by default over the frame client's connection to the
  // main process, by the frame's routing id.
  using DriverBinder = base::RepeatingCallback<void(ipc::PendingReceiver<page_ipc::FormSuggestionDriver>)>;

  // Becomes the frame's autofill client.
  explicit AutofillRendererAgent(web::Frame& frame, DriverBinder bind_driver = DriverBinder());
  AutofillRendererAgent(const AutofillRendererAgent&) = delete;
  AutofillRendererAgent& operator=(const AutofillRendererAgent&) = delete;
  ~AutofillRendererAgent() override;

  void ShowSuggestions(dom::Node& element, const ShowOptions& options);

  // page_ipc::FormSuggestionAgent:
  void AcceptDataListSuggestion(std::u16string value) override;

  // web::FrameObserver:
  void FocusedElementChanged(dom::Node* element) override;
  void DidCompleteFocusChange() override;
  void DidClearWindowObject() override;
  void OnFrameDestroyed() override;
  bool OnAssociatedInterfaceRequest(const std::string& name, ipc::Connection& connection, uint32_t endpoint) override;

  // web::AutofillClient:
  void TextFieldDidEndEditing(dom::Node& input) override;
  void UserChangedValue(dom::Node& control) override;
  void TextFieldDidReceiveKeyDown(dom::Node& input, int key_code) override;
  void DidReceivePointerDownInNode(dom::Node& node) override;
  void OpenTextDataListChooser(dom::Node& input) override;
  void DataListOptionsChanged(dom::Node& input) override;

 private:
  page_ipc::FormSuggestionDriver* GetDriver();
  void HidePopup();

  web::Frame* frame_;
  const DriverBinder bind_driver_;
  ipc::Remote<page_ipc::FormSuggestionDriver> driver_;
  // The last pointer press landed on the element that had the focus.
  bool last_click_on_focused_ = false;
  // A focus change in the frame completed before.
  bool focused_before_ = false;
  ipc::Receiver<page_ipc::FormSuggestionAgent> receiver_{this};
  base::WeakPtrFactory<AutofillRendererAgent> receiver_weak_factory_{this};
  // Posted shows hold these; invalidating them cancels the shows.
  base::WeakPtrFactory<AutofillRendererAgent> weak_factory_{this};
};

}  // namespace autofill
