// The dialogs of a page's scripts (alert, confirm, prompt) and the leave-page question of its before-unload
// listeners, as page events. Each dialog gets exactly one answer: the listener's, or (false, "") when there
// is no listener, when the dialog is not this page's, and when the page goes first.

#include <memory>

#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_process_host.h"
#include "src/binding/lazy_frame_property.h"
#include "src/binding/script_function_call.h"
#include "src/binding/translated_callback.h"
#include "src/browser/page/api/web_page.h"
#include "src/browser/page/api/web_page_event_names.h"

namespace api {
namespace {

std::string_view DialogTypeText(content::JavaScriptDialogType type) {
  switch (type) {
    case content::JavaScriptDialogType::kConfirm:
      return page_events::kConfirmDialogType;
    case content::JavaScriptDialogType::kPrompt:
      return page_events::kPromptDialogType;
    default:
      return page_events::kAlertDialogType;
  }
}

}  // namespace

bool WebPage::HasListeners(std::string_view name) {
  v8::Local<v8::Object> wrapper = GetWrapper();
  return !wrapper.IsEmpty() && binding::HasEventListeners(isolate_, wrapper, name);
}

void WebPage::RunJavaScriptDialog(content::WebContents* web_contents, content::RenderFrameHost* frame,
                                  content::JavaScriptDialogType type, const std::u16string& message,
                                  const std::u16string& default_prompt, DialogClosedCallback callback) {
  // Not this page's dialog: the callback goes unrun, which answers (false, "").
  if (web_contents != this->web_contents()) return;
  binding::WrapperContextScope scope(isolate_, this);
  if (!scope.entered()) return;
  if (!HasListeners(page_events::kShowDialog)) return;

  // The page keeps a way to the answer, to give (false, "") should it go before a listener answers.
  auto answer = std::make_shared<DialogClosedCallback>(std::move(callback));
  std::erase_if(pending_dialogs_, [](const std::weak_ptr<DialogClosedCallback>& pending) { return pending.expired(); });
  pending_dialogs_.push_back(answer);
  v8::Local<v8::Value> answer_function = binding::ConvertToScript(
      isolate_, base::OnceCallback<void(bool, std::u16string)>(base::BindOnce(
                    [](std::shared_ptr<DialogClosedCallback> answer, bool success, std::u16string input) {
                      if (*answer) std::move(*answer).Run(success, input);
                    },
                    answer)));

  binding::Dictionary details = binding::Dictionary::CreateEmpty(isolate_);
  if (frame) {
    binding::SetLazyFrameProperty(details, page_events::kDialogFrameKey,
                                  {frame->GetProcess()->GetID(), frame->GetRoutingID()}, v8::None);
  } else {
    details.Set(page_events::kDialogFrameKey, v8::Null(isolate_).As<v8::Value>());
  }
  details.Set(page_events::kDialogTypeKey, DialogTypeText(type));
  details.Set(page_events::kDialogMessageKey, message);
  details.Set(page_events::kDialogDefaultPromptKey, default_prompt);
  Emit(page_events::kShowDialog, details.GetHandle(), answer_function);
}

void WebPage::RunBeforeUnloadDialog(content::WebContents* web_contents, content::RenderFrameHost* /*frame*/,
                                    bool /*is_reload*/, DialogClosedCallback callback) {
  if (web_contents != this->web_contents()) return;
  const bool leave = Emit(page_events::kWillPreventUnload);
  std::move(callback).Run(leave, std::u16string());
}

void WebPage::AnswerPendingDialogs() {
  std::vector<std::weak_ptr<DialogClosedCallback>> pending = std::move(pending_dialogs_);
  pending_dialogs_.clear();
  for (const std::weak_ptr<DialogClosedCallback>& weak : pending) {
    std::shared_ptr<DialogClosedCallback> answer = weak.lock();
    if (answer && *answer) std::move(*answer).Run(false, std::u16string());
  }
}

}  // namespace api
