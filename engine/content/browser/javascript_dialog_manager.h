#pragma once

// Shows the dialogs a page's scripts ask for (alert, confirm, prompt) and the leave-page question of a
// before-unload listener. The page asks its delegate for the manager; without one every dialog is answered
// (false, "") at once.
//
// The answer is a one-time callback. A manager that drops it unrun answers (false, "") by doing so: the
// renderer waits in the dialog until some answer comes, and exactly one does.

#include <string>

#include "engine/base/functional/callback.h"

namespace content {

class RenderFrameHost;
class WebContents;

enum class JavaScriptDialogType { kAlert = 0, kConfirm = 1, kPrompt = 2 };

class JavaScriptDialogManager {
 public:
  // (accepted, the prompt's text).
  using DialogClosedCallback = base::OnceCallback<void(bool success, const std::u16string& user_input)>;

  virtual ~JavaScriptDialogManager() = default;

  virtual void RunJavaScriptDialog(WebContents* web_contents, RenderFrameHost* frame, JavaScriptDialogType type,
                                   const std::u16string& message, const std::u16string& default_prompt,
                                   DialogClosedCallback callback) = 0;
  // true: leave the page.
  virtual void RunBeforeUnloadDialog(WebContents* web_contents, RenderFrameHost* frame, bool is_reload,
                                     DialogClosedCallback callback) = 0;
  // The page goes: dialogs still open for it are given up (their callbacks dropped).
  virtual void CancelDialogs(WebContents* web_contents, bool reset_state) {}
};

}  // namespace content
