#pragma once

// The main process's end of a frame's data-list suggestions (page_ipc::FormSuggestionDriver): the popup that
// shows an input's suggestions, and the way back for the one the user picks. There is no popup window yet: the
// driver keeps what it was asked to show (the popup's state and every show and hide in order), which the test
// controls read. One driver per frame, made by its page's factory when the renderer binds its pipe; the factory,
// the page's user data that the page object attaches, owns them until the page goes. A page without a factory
// (no page object) binds no driver.
//
//   browser::AutofillDriverFactory::BindDriver(frame_id, std::move(receiver));     // the browser client
//   factory->DriverForFrame(frame_id)->AcceptDataListSuggestion(u"apple");          // the user's pick
//   factory->HidePopups();
//
// Main (UI) thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/memory/supports_user_data.h"
#include "engine/content/browser/global_routing_id.h"
#include "engine/ipc/pending_receiver.h"
#include "engine/ipc/receiver.h"
#include "engine/ipc/remote.h"
#include "src/common/page_ipc/form_suggestion_agent.h"
#include "src/common/page_ipc/form_suggestion_driver.h"

namespace content {
class WebContents;
}

namespace browser {

struct SuggestionPopupEvent {
  // A show (with what it showed) or a hide.
  bool shown = false;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  std::vector<std::u16string> values;
  std::vector<std::u16string> labels;
};

class AutofillDriver : public page_ipc::FormSuggestionDriver {
 public:
  AutofillDriver(const content::GlobalRenderFrameHostId& frame_id,
                 ipc::PendingReceiver<page_ipc::FormSuggestionDriver> receiver);
  AutofillDriver(const AutofillDriver&) = delete;
  AutofillDriver& operator=(const AutofillDriver&) = delete;
  ~AutofillDriver() override;

  bool popup_shown() const { return popup_shown_; }
  const std::vector<SuggestionPopupEvent>& popup_events() const { return popup_events_; }

  // The user picked `value` in the popup: it goes to the frame's input, and the popup closes. False when the
  // frame is gone.
  bool AcceptDataListSuggestion(const std::u16string& value);
  // Closes the popup when it shows.
  void ClosePopup();

  // page_ipc::FormSuggestionDriver:
  void ShowPopup(int32_t x, int32_t y, int32_t width, int32_t height, std::vector<std::u16string> values,
                 std::vector<std::u16string> labels) override;
  void HidePopup() override;

 private:
  const content::GlobalRenderFrameHostId frame_id_;
  ipc::Receiver<page_ipc::FormSuggestionDriver> receiver_{this};
  ipc::Remote<page_ipc::FormSuggestionAgent> agent_;
  bool popup_shown_ = false;
  std::vector<SuggestionPopupEvent> popup_events_;
};

class AutofillDriverFactory : public base::SupportsUserData::Data {
 public:
  AutofillDriverFactory();
  AutofillDriverFactory(const AutofillDriverFactory&) = delete;
  AutofillDriverFactory& operator=(const AutofillDriverFactory&) = delete;
  ~AutofillDriverFactory() override;

  // Null for none and for a null page.
  static AutofillDriverFactory* FromWebContents(content::WebContents* web_contents);
  static AutofillDriverFactory* CreateForWebContents(content::WebContents* web_contents);
  // A new driver of the frame on `receiver`, which replaces its earlier one; nothing when the frame went or its
  // page has no factory.
  static void BindDriver(const content::GlobalRenderFrameHostId& frame_id,
                         ipc::PendingReceiver<page_ipc::FormSuggestionDriver> receiver);

  // Null while the frame's renderer has not bound a driver.
  AutofillDriver* DriverForFrame(const content::GlobalRenderFrameHostId& frame_id) const;
  // Closes every frame's popup.
  void HidePopups();

 private:
  std::map<content::GlobalRenderFrameHostId, std::unique_ptr<AutofillDriver>> drivers_;
};

}  // namespace browser
