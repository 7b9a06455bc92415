/*
 * Creates web pages for a script, loads them, and lets the script watch, question and disturb them
 * by integer id. PageControls owns the pages of one Node environment, and each ControlledPage
 * pairs a WebContents with the log that records its events. The free functions look up the page
 * for the calling environment and answer an unknown id with false, zero, an empty list or a
 * rejected promise. Asynchronous work keeps a KeepAlive beside its promise, so the event loop
 * stays open until the answer arrives. A script calls createPage first and closePage last.
 */
#include "src/browser/test_controls/page_controls.h"

#include <node.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/memory/no_destructor.h"
#include "engine/base/memory/weak_ptr.h"
#include "engine/base/strings/utf_string_conversions.h"
#include "engine/base/values/json_reader.h"
#include "engine/base/values/values.h"
#include "engine/content/browser/browser_context.h"
#include "engine/content/browser/navigation_controller.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/test/page_event_log.h"
#include "engine/content/test/renderer_test_control_calls.h"
#include "engine/content/test/test_browser_context.h"
#include "src/binding/call_arguments.h"
#include "src/binding/promise.h"
#include "src/binding/value_converter.h"
#include "src/runtime/event_loop_task_runner.h"

namespace test_controls {
namespace {

// The pages of the controls live in memory only.
// A page with its log; its log's waits resolve as lines come.
class ControlledPage {
 public:
  explicit ControlledPage(content::BrowserContext* context)
      : page_(content::WebContents::Create(content::WebContents::CreateParams(context))), log_(page_.get()) {
    // Bound through a weak pointer, so a line that is logged after this object has gone does not
    // call into it.
    log_.on_line = base::BindRepeating(&ControlledPage::SettleWaits, weak_factory_.GetWeakPtr());
  }

  content::WebContents* page() const { return page_.get(); }
  content::PageEventLog& log() { return log_; }

  // Resolves with the complete log so far, not just the awaited line. If the line is already there
  // the promise is resolved on return and nothing is queued, even when earlier waits are still
  // pending.
  v8::Local<v8::Promise> WaitFor(v8::Isolate* isolate, std::string line) {
    binding::Promise<std::vector<std::string>> promise(isolate);
    v8::Local<v8::Promise> handle = promise.GetHandle();
    if (log_.Found(line)) {
      promise.Resolve(log_.lines);
      return handle;
    }
    // The handle was taken above because the promise itself moves into the queue here. The
    // KeepAlive stored with it holds the loop open until the wait is settled or the page is
    // closed.
    waits_.push_back({std::move(line), std::move(promise), runtime::EventLoopTaskRunner::KeepCurrentLoopAlive()});
    return handle;
  }

  // Waits settle strictly in the order they were made. With waits for A and then B, a log that has
  // just B settles neither; once A is found too, both resolve, A first.
  void SettleWaits() {
    while (!waits_.empty() && log_.Found(waits_.front().line)) {
      // The wait leaves the queue before its promise resolves, so code that reaches the queue
      // during Resolve does not find it there again.
      Wait wait = std::move(waits_.front());
      waits_.erase(waits_.begin());
      wait.promise.Resolve(log_.lines);
    }
  }

 private:
  struct Wait {
    std::string line;
    binding::Promise<std::vector<std::string>> promise;
    runtime::EventLoopTaskRunner::KeepAlive keep_alive;
  };

  // The order of these members matters: log_ is built from page_.get(), so page_ has to come
  // first, and it is destroyed after the log that points to it.
  std::unique_ptr<content::WebContents> page_;
  content::PageEventLog log_;
  std::vector<Wait> waits_;
  // Declared last and so destroyed first, which cuts off the log's callback before the waits and
  // the log are torn down.
  base::WeakPtrFactory<ControlledPage> weak_factory_{this};
};

// One per script environment, deleted when the environment ends.
class PageControls {
 public:
  // Must be called with a context entered, as the environment is found through it. The first call
  // for an environment creates its controls; later calls return the same object.
  static PageControls* ForIsolate(v8::Isolate* isolate) {
    node::Environment* environment = node::GetCurrentEnvironment(isolate->GetCurrentContext());
    // A context that belongs to no Node environment stops the process here, since the pages would
    // have no owner to end with.
    CHECK(environment);
    // A reference into the map: the lookup inserts an empty pointer for a new environment, and the
    // assignment below fills that same slot.
    std::unique_ptr<PageControls>& controls = ByEnvironment()[environment];
    if (!controls) {
      controls = std::make_unique<PageControls>();
      // Registered just when the object is created, so there is one hook for each creation. The
      // environment pointer passed as its argument is the key that the hook erases.
      node::AddEnvironmentCleanupHook(isolate, &PageControls::DeleteAtEnvironmentEnd, environment);
    }
    return controls.get();
  }

  int Create() {
    // Ids start at 1 and are not reused: after pages 1 and 2, closing 1 and creating another gives
    // 3. An old id therefore cannot reach a newer page.
    const int id = next_id_++;
    pages_[id] = std::make_unique<ControlledPage>(&context_);
    return id;
  }
  ControlledPage* Find(int id) {
    auto found = pages_.find(id);
    return found == pages_.end() ? nullptr : found->second.get();
  }
  // Erasing destroys the page, its log and any waits still queued, whose promises then go
  // unresolved by this code. A second close of the same id returns false.
  bool Close(int id) { return pages_.erase(id) != 0; }

 private:
  // The map itself is never destroyed at exit; its entries are removed one by one as their
  // environments end.
  static std::map<node::Environment*, std::unique_ptr<PageControls>>& ByEnvironment() {
    static base::NoDestructor<std::map<node::Environment*, std::unique_ptr<PageControls>>> controls;
    return *controls;
  }
  static void DeleteAtEnvironmentEnd(void* environment) {
    ByEnvironment().erase(static_cast<node::Environment*>(environment));
  }

  // Declared before pages_, so it is destroyed after them; each page is created with a raw pointer
  // to this context.
  content::TestBrowserContext context_;
  int next_id_ = 1;
  std::map<int, std::unique_ptr<ControlledPage>> pages_;
};

int CreatePage(binding::CallArguments* args) { return PageControls::ForIsolate(args->isolate())->Create(); }

// True means that the controller returned a navigation, not that the page has loaded. Use
// waitForPageLog to learn of progress.
bool LoadPage(binding::CallArguments* args, int id, std::string url) {
  ControlledPage* page = PageControls::ForIsolate(args->isolate())->Find(id);
  if (!page) return false;
  return page->page()->GetController().LoadURLWithParams(content::NavigationController::LoadURLParams(net::Url(url))) !=
         nullptr;
}

// An unknown page rejects the promise instead of throwing, so a caller handles both outcomes in
// one place.
v8::Local<v8::Promise> WaitForPageLog(binding::CallArguments* args, int id, std::string line) {
  PageControls* controls = PageControls::ForIsolate(args->isolate());
  ControlledPage* page = controls->Find(id);
  if (!page) {
    binding::Promise<void> promise(args->isolate());
    v8::Local<v8::Promise> handle = promise.GetHandle();
    promise.RejectWithErrorMessage("No such page");
    return handle;
  }
  return page->WaitFor(args->isolate(), std::move(line));
}

// An unknown id gives an empty list, which looks the same as a page that has logged nothing yet.
std::vector<std::string> PageLog(binding::CallArguments* args, int id) {
  ControlledPage* page = PageControls::ForIsolate(args->isolate())->Find(id);
  return page ? page->log().lines : std::vector<std::string>();
}

// Runs code in the main frame or, with in_child, in the first visited frame that has a parent. The
// promise resolves with {failed, value}, so a script error shows in failed; rejection is kept for
// a missing page or frame.
v8::Local<v8::Promise> EvalInPage(binding::CallArguments* args, int id, std::string code, bool in_child) {
  binding::Promise<base::Value::Dict> promise(args->isolate());
  v8::Local<v8::Promise> handle = promise.GetHandle();
  ControlledPage* page = PageControls::ForIsolate(args->isolate())->Find(id);
  content::RenderFrameHost* frame = page ? page->page()->GetPrimaryMainFrame() : nullptr;
  if (frame && in_child) {
    content::RenderFrameHost* child = nullptr;
    // The lambda writes through a pointer to the local child, which relies on the visit finishing
    // before this call returns. The GetParent test skips the main frame, and the first match is
    // kept.
    page->page()->ForEachRenderFrameHost(base::BindRepeating(
        [](content::RenderFrameHost** child, content::RenderFrameHost* candidate) {
          if (!*child && candidate->GetParent()) *child = candidate;
        },
        &child));
    // With no subframe this becomes null and falls into the rejection below, instead of running
    // the code in the main frame by mistake.
    frame = child;
  }
  if (!frame) {
    promise.RejectWithErrorMessage("No such frame");
    return handle;
  }
  struct Pending {
    binding::Promise<base::Value::Dict> promise;
    runtime::EventLoopTaskRunner::KeepAlive keep_alive;
  };
  // From here the callback owns the promise and the KeepAlive; both are released once the answer
  // has run or the callback is dropped.
  auto pending =
      std::make_unique<Pending>(Pending{std::move(promise), runtime::EventLoopTaskRunner::KeepCurrentLoopAlive()});
  frame->ExecuteJavaScript(base::UTF8ToUTF16(code), 0, false, true,
                           base::BindOnce(
                               [](std::unique_ptr<Pending> pending, bool failed, base::Value value) {
                                 base::Value::Dict answer;
                                 answer.Set("failed", failed);
                                 answer.Set("value", std::move(value));
                                 pending->promise.Resolve(answer);
                               },
                               std::move(pending)));
  return handle;
}

// Stores the answer in the log for dialogs to come; the same answer stays in place until it is set
// again. It does not touch dialogs that are already held, which need answerHeldPageDialog or
// dropHeldPageDialog.
bool SetPageDialogAnswer(binding::CallArguments* args, int id, bool accept, std::string text) {
  ControlledPage* page = PageControls::ForIsolate(args->isolate())->Find(id);
  if (!page) return false;
  page->log().dialog_accept = accept;
  page->log().dialog_text = base::UTF8ToUTF16(text);
  return true;
}

// While held, the page's dialogs wait for answerHeldPageDialog or dropHeldPageDialog, oldest first; letting go
// answers none of those already waiting.
bool HoldPageDialogs(binding::CallArguments* args, int id, bool hold) {
  ControlledPage* page = PageControls::ForIsolate(args->isolate())->Find(id);
  if (!page) return false;
  page->log().hold_dialogs = hold;
  return true;
}

// Zero stands both for an unknown page and for a page with no held dialogs.
int HeldPageDialogCount(binding::CallArguments* args, int id) {
  ControlledPage* page = PageControls::ForIsolate(args->isolate())->Find(id);
  return page ? static_cast<int>(page->log().held_dialogs.size()) : 0;
}

// The oldest held dialog's callback, taken out of the log; null when none waits.
content::JavaScriptDialogManager::DialogClosedCallback TakeHeldDialog(binding::CallArguments* args, int id) {
  ControlledPage* page = PageControls::ForIsolate(args->isolate())->Find(id);
  if (!page || page->log().held_dialogs.empty()) return {};
  std::vector<content::JavaScriptDialogManager::DialogClosedCallback>& held = page->log().held_dialogs;
  // Moving the callback out leaves an empty one at the front, so the erase must follow or the next
  // call would take that empty entry.
  content::JavaScriptDialogManager::DialogClosedCallback callback = std::move(held.front());
  held.erase(held.begin());
  return callback;
}

// The callback is off the held list before it runs, so a dialog that opens as a result is counted
// on its own. Returns false when no dialog was waiting or the page is unknown.
bool AnswerHeldPageDialog(binding::CallArguments* args, int id, bool accept, std::string text) {
  content::JavaScriptDialogManager::DialogClosedCallback callback = TakeHeldDialog(args, id);
  if (!callback) return false;
  std::move(callback).Run(accept, base::UTF8ToUTF16(text));
  return true;
}

// The dialog's callback is destroyed unanswered, as a dialog manager that refuses a dialog does.
bool DropHeldPageDialog(binding::CallArguments* args, int id) { return !TakeHeldDialog(args, id).is_null(); }

// Whether the page's window.open requests get a page from now on (they do at first).
bool SetPageCreationAnswer(binding::CallArguments* args, int id, bool allow) {
  ControlledPage* page = PageControls::ForIsolate(args->isolate())->Find(id);
  if (!page) return false;
  // The log stores the refusal, so the script's allow is inverted here.
  page->log().refuse_new_pages = !allow;
  return true;
}

// Zero means that there is no such page or no main frame process.
int PageRendererPid(binding::CallArguments* args, int id) {
  ControlledPage* page = PageControls::ForIsolate(args->isolate())->Find(id);
  content::RenderProcessHost* process = page ? page->page()->GetPrimaryMainFrameProcess() : nullptr;
  return process ? static_cast<int>(process->GetPid()) : 0;
}

// Ends the process from the browser's side through Shutdown, unlike CrashPageRenderer, which uses
// the renderer's test control. A renderer that has already exited gives false, so true means that
// this call asked for the shutdown.
bool KillPageRenderer(binding::CallArguments* args, int id) {
  ControlledPage* page = PageControls::ForIsolate(args->isolate())->Find(id);
  content::RenderProcessHost* process = page ? page->page()->GetPrimaryMainFrameProcess() : nullptr;
  if (!process || process->HasExited()) return false;
  process->Shutdown(2);
  return true;
}

bool ClosePage(binding::CallArguments* args, int id) { return PageControls::ForIsolate(args->isolate())->Close(id); }

// The renderer of the page's main frame; null when the page is unknown or has none.
content::RenderProcessHost* RendererOf(binding::CallArguments* args, int id) {
  ControlledPage* page = PageControls::ForIsolate(args->isolate())->Find(id);
  return page ? page->page()->GetPrimaryMainFrameProcess() : nullptr;
}

// A promise that a renderer's answer settles; the loop stays alive until it does.
template <typename T>
struct PendingAnswer {
  binding::Promise<T> promise;
  runtime::EventLoopTaskRunner::KeepAlive keep_alive;
};

// Hands the promise out through handle because the promise object itself moves into the returned
// holder, which the caller gives to the callback. T must be named by the caller, as it appears in
// no argument type that could supply it.
template <typename T>
std::unique_ptr<PendingAnswer<T>> MakePendingAnswer(v8::Isolate* isolate, v8::Local<v8::Promise>* handle) {
  binding::Promise<T> promise(isolate);
  *handle = promise.GetHandle();
  return std::make_unique<PendingAnswer<T>>(
      PendingAnswer<T>{std::move(promise), runtime::EventLoopTaskRunner::KeepCurrentLoopAlive()});
}

// Runs code in a chosen frame and world of the page's renderer. Unlike EvalInPage, a failure here
// rejects the promise with the renderer's message.
v8::Local<v8::Promise> EvalInRenderer(binding::CallArguments* args, int id, int routing_id, int world_id,
                                      std::string code) {
  v8::Local<v8::Promise> handle;
  auto pending = MakePendingAnswer<base::Value>(args->isolate(), &handle);
  content::RenderProcessHost* process = RendererOf(args, id);
  // Routing id 0 stands for the page's main frame. If there is no page or frame to look up, it
  // stays 0.
  if (routing_id == 0) {
    ControlledPage* page = PageControls::ForIsolate(args->isolate())->Find(id);
    content::RenderFrameHost* main_frame = page ? page->page()->GetPrimaryMainFrame() : nullptr;
    routing_id = main_frame ? main_frame->GetRoutingID() : 0;
  }
  content::EvalInRenderer(process, routing_id, world_id, base::UTF8ToUTF16(code),
                          base::BindOnce(
                              [](std::unique_ptr<PendingAnswer<base::Value>> pending, bool ok, std::string text) {
                                // The one string has two meanings: an error message when ok is
                                // false, and the result as JSON when it is true.
                                if (!ok) {
                                  pending->promise.RejectWithErrorMessage(text);
                                  return;
                                }
                                // Empty text and text that does not parse both become a null
                                // value. So "[1,2]" resolves with a two-item list, while ""
                                // resolves with null.
                                std::optional<base::Value> value =
                                    text.empty() ? std::nullopt : base::JSONReader::Read(text);
                                pending->promise.Resolve(value ? std::move(*value) : base::Value());
                              },
                              std::move(pending)));
  return handle;
}

v8::Local<v8::Promise> DumpRenderer(binding::CallArguments* args, int id) {
  v8::Local<v8::Promise> handle;
  auto pending = MakePendingAnswer<base::Value>(args->isolate(), &handle);
  content::DumpRenderer(RendererOf(args, id),
                        base::BindOnce(
                            [](std::unique_ptr<PendingAnswer<base::Value>> pending, std::optional<base::Value> dump) {
                              // An absent dump means that the renderer gave no answer, and that
                              // rejects; a dump that is itself a null value still resolves.
                              if (!dump) {
                                pending->promise.RejectWithErrorMessage(content::kNoAnswer);
                                return;
                              }
                              pending->promise.Resolve(*dump);
                            },
                            std::move(pending)));
  return handle;
}

// The process must be running and still have its channel; otherwise the call returns false and
// asks for no crash. True says that the request was made, not that the process has ended yet.
bool CrashPageRenderer(binding::CallArguments* args, int id) {
  content::RenderProcessHost* process = RendererOf(args, id);
  if (!process || process->HasExited() || !process->channel()) return false;
  content::CrashRenderer(process);
  return true;
}

// Applies the same process and channel checks as CrashPageRenderer. The routing id is passed on as
// given, so 0 is not replaced by the main frame here as it is in EvalInRenderer.
bool ForgeRendererNotice(binding::CallArguments* args, int id, std::string notice, int routing_id,
                         std::string argument) {
  content::RenderProcessHost* process = RendererOf(args, id);
  if (!process || process->HasExited() || !process->channel()) return false;
  content::ForgeRendererNotice(process, std::move(notice), routing_id, std::move(argument));
  return true;
}

std::vector<int> PageFrameRoutingIds(binding::CallArguments* args, int id) {
  ControlledPage* page = PageControls::ForIsolate(args->isolate())->Find(id);
  std::vector<int> ids;
  if (!page) return ids;
  // The callback fills the local vector through a pointer, so the visit has to finish before the
  // return. The ids include the main frame's and can be given to evalInRenderer.
  page->page()->ForEachRenderFrameHost(base::BindRepeating(
      [](std::vector<int>* ids, content::RenderFrameHost* frame) { ids->push_back(frame->GetRoutingID()); }, &ids));
  return ids;
}

}  // namespace

// The strings are the names that scripts call, so renaming one breaks scripts even though the C++
// still compiles.
void AddPageControls(binding::ModuleExports& members) {
  members.SetMethod("createPage", &CreatePage)
      .SetMethod("loadPage", &LoadPage)
      .SetMethod("waitForPageLog", &WaitForPageLog)
      .SetMethod("pageLog", &PageLog)
      .SetMethod("evalInPage", &EvalInPage)
      .SetMethod("setPageDialogAnswer", &SetPageDialogAnswer)
      .SetMethod("holdPageDialogs", &HoldPageDialogs)
      .SetMethod("heldPageDialogCount", &HeldPageDialogCount)
      .SetMethod("answerHeldPageDialog", &AnswerHeldPageDialog)
      .SetMethod("dropHeldPageDialog", &DropHeldPageDialog)
      .SetMethod("setPageCreationAnswer", &SetPageCreationAnswer)
      .SetMethod("pageRendererPid", &PageRendererPid)
      .SetMethod("killPageRenderer", &KillPageRenderer)
      .SetMethod("closePage", &ClosePage)
      .SetMethod("evalInRenderer", &EvalInRenderer)
      .SetMethod("dumpRenderer", &DumpRenderer)
      .SetMethod("crashPageRenderer", &CrashPageRenderer)
      .SetMethod("forgeRendererNotice", &ForgeRendererNotice)
      .SetMethod("pageFrameRoutingIds", &PageFrameRoutingIds);
}

}  // namespace test_controls
