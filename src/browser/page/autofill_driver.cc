/*
 * Keeps the state of each frame's suggestion popup and sends the user's pick back to the renderer.
 * BindDriver finds the page's factory through the frame and stores a driver under the frame's id;
 * the renderer's calls then reach that driver through its receiver. Picks travel the other way,
 * over an agent pipe that is opened when the first pick needs it. The popup flag and the event
 * list change together, so the last event always tells whether the popup shows.
 */
#include "src/browser/page/autofill_driver.h"

#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/web_contents.h"

namespace browser {
namespace {

// The address is the key under which the page stores its factory; the value is not read.
const int kUserDataKey = 0;

}  // namespace

AutofillDriver::AutofillDriver(const content::GlobalRenderFrameHostId& frame_id,
                               ipc::PendingReceiver<page_ipc::FormSuggestionDriver> receiver)
    : frame_id_(frame_id) {
  receiver_.Bind(std::move(receiver));
  // What was shown stays readable after the renderer's end closed.
  receiver_.set_disconnect_handler(base::BindOnce([](AutofillDriver* driver) { driver->receiver_.reset(); }, this));
}

AutofillDriver::~AutofillDriver() = default;

bool AutofillDriver::AcceptDataListSuggestion(const std::u16string& value) {
  // Looked up anew for each pick, as the driver stays in the factory's map after its frame has
  // gone. A false return leaves the popup and its events as they were.
  content::RenderFrameHost* frame = content::RenderFrameHost::FromID(frame_id_);
  if (!frame || !frame->IsRenderFrameLive()) return false;
  // The pipe is reused while it is connected. A dropped one is reset first, because a remote must
  // be unbound before it can take a new pipe.
  if (!agent_.is_bound() || !agent_.is_connected()) {
    agent_.reset();
    frame->GetRemoteAssociatedInterfaces().GetInterface(agent_.BindNewPipeAndPassReceiver());
  }
  agent_->AcceptDataListSuggestion(value);
  ClosePopup();
  return true;
}

void AutofillDriver::ClosePopup() {
  // The check keeps repeated closing to one event: a show followed by two calls here records one
  // show and one hide. A hide from the renderer is recorded without it.
  if (popup_shown_) HidePopup();
}

void AutofillDriver::ShowPopup(int32_t x, int32_t y, int32_t width, int32_t height, std::vector<std::u16string> values,
                               std::vector<std::u16string> labels) {
  popup_shown_ = true;
  popup_events_.push_back(SuggestionPopupEvent{.shown = true,
                                               .x = x,
                                               .y = y,
                                               .width = width,
                                               .height = height,
                                               .values = std::move(values),
                                               .labels = std::move(labels)});
}

void AutofillDriver::HidePopup() {
  popup_shown_ = false;
  popup_events_.push_back(SuggestionPopupEvent{});
}

AutofillDriverFactory::AutofillDriverFactory() = default;

AutofillDriverFactory::~AutofillDriverFactory() = default;

// static
AutofillDriverFactory* AutofillDriverFactory::FromWebContents(content::WebContents* web_contents) {
  if (!web_contents) return nullptr;
  return static_cast<AutofillDriverFactory*>(web_contents->GetUserData(&kUserDataKey));
}

// static
AutofillDriverFactory* AutofillDriverFactory::CreateForWebContents(content::WebContents* web_contents) {
  auto owned = std::make_unique<AutofillDriverFactory>();
  // Taken before the move, which leaves `owned` empty.
  AutofillDriverFactory* factory = owned.get();
  web_contents->SetUserData(&kUserDataKey, std::move(owned));
  return factory;
}

// static
void AutofillDriverFactory::BindDriver(const content::GlobalRenderFrameHostId& frame_id,
                                       ipc::PendingReceiver<page_ipc::FormSuggestionDriver> receiver) {
  content::RenderFrameHost* frame = content::RenderFrameHost::FromID(frame_id);
  content::WebContents* page = frame ? content::WebContents::FromRenderFrameHost(frame) : nullptr;
  AutofillDriverFactory* factory = FromWebContents(page);
  // Returning here destroys the unused receiver, which closes the renderer's pipe.
  if (!factory) return;
  // Replacing a frame's driver also discards the popup state and events of the earlier one.
  factory->drivers_[frame_id] = std::make_unique<AutofillDriver>(frame_id, std::move(receiver));
}

AutofillDriver* AutofillDriverFactory::DriverForFrame(const content::GlobalRenderFrameHostId& frame_id) const {
  auto found = drivers_.find(frame_id);
  return found == drivers_.end() ? nullptr : found->second.get();
}

void AutofillDriverFactory::HidePopups() {
  for (auto& [frame_id, driver] : drivers_) driver->ClosePopup();
}

}  // namespace browser
