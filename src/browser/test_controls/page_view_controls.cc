/*
 * Shows scripts how a page stands in the engine: its renderer's dump, the download requests of its
 * profile, its capture count and its widget's bounds. The dump is the asynchronous one: its
 * promise is settled by a callback once the renderer answers, while the others read main-process
 * objects and return directly. Each starts from the page's web contents and has its own result for
 * a page without them: a rejection, an empty list, -1 or null.
 */
#include "src/browser/test_controls/page_view_controls.h"

#include <memory>
#include <optional>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/values/values.h"
#include "engine/content/browser/download/download_manager.h"
#include "engine/content/browser/render_widget_host_view.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/test/renderer_test_control_calls.h"
#include "src/binding/call_arguments.h"
#include "src/binding/geometry_converter.h"
#include "src/binding/module_exports.h"
#include "src/binding/promise.h"
#include "src/binding/value_converter.h"
#include "src/browser/page/api/web_page.h"
#include "src/runtime/event_loop_task_runner.h"

namespace test_controls {
namespace {

// Owned by the dump callback, so that the promise can still be settled and the event loop keeps
// running until the answer has been handled.
struct PendingDump {
  binding::Promise<base::Value> promise;
  runtime::EventLoopTaskRunner::KeepAlive keep_alive;
};

// The dump of the renderer that serves the page's main frame (its frames, worlds and settings); rejected
// when no renderer answers.
v8::Local<v8::Promise> DumpPageRenderer(binding::CallArguments* args, api::WebPage* page) {
  binding::Promise<base::Value> promise(args->isolate());
  v8::Local<v8::Promise> handle = promise.GetHandle();
  content::WebContents* contents = page ? page->web_contents() : nullptr;
  auto pending = std::make_unique<PendingDump>(
      PendingDump{std::move(promise), runtime::EventLoopTaskRunner::KeepCurrentLoopAlive()});
  // A page without contents does not return early: a null process is passed on, and the branch for
  // an empty dump is where the promise gets rejected.
  content::DumpRenderer(contents ? contents->GetPrimaryMainFrameProcess() : nullptr,
                        base::BindOnce(
                            [](std::unique_ptr<PendingDump> pending, std::optional<base::Value> dump) {
                              if (!dump) {
                                pending->promise.RejectWithErrorMessage(content::kNoAnswer);
                                return;
                              }
                              // Passed on whole, whatever its shape; finding the main frame's
                              // entry in it is left to the script.
                              pending->promise.Resolve(*dump);
                            },
                            std::move(pending)));
  return handle;
}

// The download requests of the page's profile, oldest first: {url, annotation, processId, routingId, headers:
// [[name, value], ...]}.
base::Value PageDownloadRequests(api::WebPage* page) {
  base::Value::List list;
  content::WebContents* contents = page ? page->web_contents() : nullptr;
  // A page that has gone gives the same empty list as a profile with no requests, so a script
  // can't tell the two apart by the result.
  if (!contents) return base::Value(std::move(list));
  // The manager belongs to the browser context, so requests made by other pages of the same
  // profile are listed too; processId and routingId tell which frame each came from.
  for (const auto& request :
       content::DownloadManager::GetForBrowserContext(contents->GetBrowserContext())->requests()) {
    // Pairs in a list, not a dictionary, keep the order and any repeated name: A: 1 followed by A:
    // 2 becomes [["A", "1"], ["A", "2"]], where a dictionary would keep one value.
    base::Value::List headers;
    for (const auto& [name, value] : request->request_headers()) {
      base::Value::List header;
      header.Append(name);
      header.Append(value);
      headers.Append(std::move(header));
    }
    base::Value::Dict entry;
    entry.Set("url", request->url().spec());
    entry.Set("annotation", request->traffic_annotation_id());
    entry.Set("processId", request->render_process_id());
    entry.Set("routingId", request->render_frame_routing_id());
    entry.Set("headers", std::move(headers));
    list.Append(std::move(entry));
  }
  return base::Value(std::move(list));
}

// How many captures of the page are under way; -1 for a page that has gone.
int PageCapturerCount(api::WebPage* page) {
  content::WebContents* contents = page ? page->web_contents() : nullptr;
  // The -1 keeps a missing page apart from a page with no capture under way, which gives 0.
  return contents ? contents->GetCapturerCount() : -1;
}

// The bounds of the view of the page's widget, or null without a widget.
v8::Local<v8::Value> PageWidgetBounds(binding::CallArguments* args, api::WebPage* page) {
  content::WebContents* contents = page ? page->web_contents() : nullptr;
  content::RenderWidgetHostView* view = contents ? contents->GetRenderWidgetHostView() : nullptr;
  // The result is either null or a converted rectangle, which is why the function returns a plain
  // script value and not a rectangle type.
  if (!view) return v8::Null(args->isolate());
  return binding::ConvertToScript(args->isolate(), view->GetViewBounds());
}

}  // namespace

void AddPageViewControls(binding::ModuleExports& members) {
  members.SetMethod("dumpPageRenderer", &DumpPageRenderer)
      .SetMethod("pageDownloadRequests", &PageDownloadRequests)
      .SetMethod("pageCapturerCount", &PageCapturerCount)
      .SetMethod("pageWidgetBounds", &PageWidgetBounds);
}

}  // namespace test_controls
