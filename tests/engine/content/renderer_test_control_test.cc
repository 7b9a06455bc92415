// The renderer child's test control, and what scripts do to child frames, seen from both processes.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/functional/bind.h"
#include "engine/base/task/run_loop.h"
#include "engine/base/values/values.h"
#include "engine/content/browser/render_frame_host.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/content/browser/web_contents.h"
#include "engine/content/test/renderer_test_control_calls.h"
#include "tests/engine/content/renderer_child_test.h"
#include "tests/support/page_test_harness.h"

namespace content {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

using RendererTestControlTest = RendererChildPageTest;

// `ok` decides how to read `text`: with true it is the JSON of the script's value, empty for
// undefined, which has no JSON; with false it is the error, such as "TypeError: no".
struct EvalAnswer {
  bool ok;
  std::string text;
};

// Turns the asynchronous call into a blocking one: the loop runs until the callback has filled
// `answer` and quit it. The callback writes through a raw pointer to this stack frame, which holds
// because the function cannot return before the quit. A call that never answered would hang here,
// so the helper depends on even a dead renderer's calls being answered, which the crash test
// checks.
EvalAnswer EvalIn(RenderProcessHost* process, int routing_id, int world_id, const std::u16string& code) {
  EvalAnswer answer{false, ""};
  base::RunLoop run_loop;
  EvalInRenderer(process, routing_id, world_id, code,
                 base::BindOnce(
                     [](EvalAnswer* answer, base::RepeatingClosure quit, bool ok, std::string text) {
                       *answer = {ok, std::move(text)};
                       quit.Run();
                     },
                     &answer, run_loop.QuitClosure()));
  run_loop.Run();
  return answer;
}

// Blocks for the dump in the same way as EvalIn. A missing answer or one that is no dictionary
// becomes a non-fatal failure and an empty dictionary, so the caller goes on and its own
// expectations fail too. A test that expects no answer has to call DumpRenderer itself.
base::Value::Dict Dump(RenderProcessHost* process) {
  std::optional<base::Value> dump;
  base::RunLoop run_loop;
  DumpRenderer(process, base::BindOnce(
                            [](std::optional<base::Value>* dump, base::RepeatingClosure quit,
                               std::optional<base::Value> answer) {
                              *dump = std::move(answer);
                              quit.Run();
                            },
                            &dump, run_loop.QuitClosure()));
  run_loop.Run();
  if (!dump || !dump->is_dict()) {
    ADD_FAILURE() << "no dump";
    return base::Value::Dict();
  }
  return std::move(*dump).TakeDict();
}

// The observer log of the dump as "<routing id> <notice>[ <world>]", from `first` on.
std::vector<std::string> LogLines(const base::Value::Dict& dump, size_t first = 0) {
  std::vector<std::string> lines;
  const base::Value::List* log = dump.FindList("log");
  // An empty dictionary from Dump ends up here and gives no lines.
  if (!log) return lines;
  for (size_t i = first; i < log->size(); ++i) {
    // Each entry must hold "frame" and "notice", which are dereferenced unchecked; only "world"
    // may be absent. Frame 7 gives "7 FrameCreated" without a world and "7 DidCreateScriptContext
    // 999" with one.
    const base::Value::Dict& entry = (*log)[i].GetDict();
    std::string line = std::to_string(*entry.FindInt("frame")) + " " + *entry.FindString("notice");
    if (std::optional<int> world = entry.FindInt("world")) line += " " + std::to_string(*world);
    lines.push_back(std::move(line));
  }
  return lines;
}

// A null list gives an empty vector, so a frame that lacks its "worlds" fails the matcher instead
// of crashing the test.
std::vector<int> Ints(const base::Value::List* list) {
  std::vector<int> ints;
  if (list) {
    for (const base::Value& value : *list) ints.push_back(value.GetInt());
  }
  return ints;
}

// Taken before an action and passed to LogLines as `first` afterwards, this count leaves only the
// notices that the action caused.
size_t LogSize(RenderProcessHost* process) { return LogLines(Dump(process)).size(); }

// Keeps the first visited frame that has a parent, which rules out the main frame. It gives null
// for a page without iframes, and callers dereference the result directly, so they must know that
// a child exists. The pointer is good only while that frame lives; tests that remove the frame
// keep its routing id instead.
RenderFrameHost* FirstChild(WebContents* page) {
  RenderFrameHost* child = nullptr;
  page->ForEachRenderFrameHost(base::BindRepeating(
      [](RenderFrameHost** child, RenderFrameHost* frame) {
        if (!*child && frame->GetParent()) *child = frame;
      },
      &child));
  return child;
}

// The main frame counts too, so a page with one iframe gives 2.
int FrameCount(WebContents* page) {
  int count = 0;
  page->ForEachRenderFrameHost(base::BindRepeating([](int* count, RenderFrameHost*) { ++*count; }, &count));
  return count;
}

// One page serves all the rows, in order, so state that a script leaves on its window is still
// there for the rows after it. The last part replaces the document while a promise is pending.
TEST_F(RendererTestControlTest, EvalAnswersJsonOrTheErrorInAnyWorld) {
  std::unique_ptr<testing_support::PageLog> log;
  const net::Url url = WriteDocument("e.html", "<p id=p>e");
  std::unique_ptr<WebContents> page = LoadedPage(&context_, url, &log);
  RenderProcessHost* process = page->GetPrimaryMainFrameProcess();
  const int main_frame = page->GetPrimaryMainFrame()->GetRoutingID();
  struct Case {
    int routing_id;
    int world_id;
    std::u16string code;
    bool ok;
    std::string text;
  };
  // The order matters for the two `window.mark` rows: world 999 sets the mark first, and world 0
  // must then not see it, although both reach the same document. Promises are waited for, so the
  // one resolved with 4 answers 5, and a rejected one reads like a thrown error. The last two rows
  // never reach a script: the world id or the routing id is refused with a message.
  const Case cases[] = {
      {main_frame, 0, u"document.URL", true, "\"" + url.spec() + "\""},
      {main_frame, 0, u"({a: [1, 'b']})", true, "{\"a\":[1,\"b\"]}"},
      {main_frame, 0, u"undefined", true, ""},
      {main_frame, 0, u"throw new TypeError('no')", false, "TypeError: no"},
      {main_frame, 0, u"Promise.resolve(4).then((four) => four + 1)", true, "5"},
      {main_frame, 0, u"Promise.reject(new Error('later'))", false, "Error: later"},
      // An isolated world has a window of its own on the same document.
      {main_frame, 999, u"window.mark = 1; document.getElementById('p').textContent", true, "\"e\""},
      {main_frame, 0, u"typeof window.mark", true, "\"undefined\""},
      {main_frame, -1, u"1", false, "World ids are never negative"},
      {main_frame + 100, 0, u"1", false, "No frame has the routing id " + std::to_string(main_frame + 100)},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.text);
    const EvalAnswer answer = EvalIn(process, test_case.routing_id, test_case.world_id, test_case.code);
    EXPECT_EQ(answer.ok, test_case.ok);
    EXPECT_EQ(answer.text, test_case.text);
  }
  // A promise that its frame's next document leaves unsettled answers once, as failed.
  std::vector<EvalAnswer> answers;
  base::RunLoop run_loop;
  // EvalIn cannot be used here: it would block on the promise before the navigation that releases
  // the context had begun. The answers go into a vector so that a second one would be seen as a
  // size of 2, not silently overwrite the first.
  EvalInRenderer(process, main_frame, 0, u"new Promise(() => {})",
                 base::BindOnce(
                     [](std::vector<EvalAnswer>* answers, base::RepeatingClosure quit, bool ok, std::string text) {
                       answers->push_back({ok, std::move(text)});
                       quit.Run();
                     },
                     &answers, run_loop.QuitClosure()));
  // The new document takes over the same main frame, which releases the context that the promise
  // belongs to.
  page->GetController().LoadURLWithParams(NavigationController::LoadURLParams(WriteDocument("f.html", "<p>f")));
  run_loop.Run();
  // Running on to the end of the load gives a wrong second answer time to arrive before the size
  // is checked.
  log->RunUntil("DidStopLoading");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_FALSE(answers[0].ok);
  EXPECT_EQ(answers[0].text, "The context was released");
}

// Checks the dump against what the main process knows of the same frames, then uses the length of
// the observer log to isolate what a second navigation adds.
TEST_F(RendererTestControlTest, TheDumpListsFramesWorldsAndTheObserverNoticesInOrder) {
  // Written first because top.html loads it by its relative name from the same folder. The scripts
  // in both documents matter: they bring about the world 0 context notices expected below.
  WriteDocument("inner.html", "<script>1</script>");
  std::unique_ptr<testing_support::PageLog> log;
  std::unique_ptr<WebContents> page = LoadedPage(
      &context_, WriteDocument("top.html", "<script>1</script><iframe name=in src=inner.html></iframe>"), &log);
  RenderProcessHost* process = page->GetPrimaryMainFrameProcess();
  const int main_frame = page->GetPrimaryMainFrame()->GetRoutingID();
  const int child = FirstChild(page.get())->GetRoutingID();
  // Running anything in world 999 creates that world's context in the main frame. That is why its
  // two notices close the log, after the child's, and why 999 appears among the main frame's
  // worlds but not the child's.
  ASSERT_TRUE(EvalIn(process, main_frame, 999, u"1").ok);

  base::Value::Dict dump = Dump(process);
  const std::string top = std::to_string(main_frame);
  const std::string in = std::to_string(child);
  EXPECT_THAT(LogLines(dump),
              ElementsAre(top + " FrameCreated", top + " DidClearWindowObject", top + " DidCreateDocumentElement",
                          top + " DidCreateScriptContext 0", top + " DidInstallConditionalFeatures 0",
                          in + " FrameCreated", in + " DidClearWindowObject", in + " DidCreateDocumentElement",
                          in + " DidCreateScriptContext 0", in + " DidInstallConditionalFeatures 0",
                          top + " DidCreateScriptContext 999", top + " DidInstallConditionalFeatures 999"));
  const base::Value::List* frames = dump.FindList("frames");
  ASSERT_TRUE(frames);
  // Fatal, because the next lines index both entries. The main frame comes before its child.
  ASSERT_EQ(frames->size(), 2u);
  const base::Value::Dict& top_frame = (*frames)[0].GetDict();
  const base::Value::Dict& child_frame = (*frames)[1].GetDict();
  EXPECT_EQ(top_frame.FindInt("routingId"), main_frame);
  EXPECT_EQ(top_frame.FindInt("frameTreeNodeId"), page->GetPrimaryMainFrame()->GetFrameTreeNodeId());
  EXPECT_EQ(*top_frame.FindString("url"), page->GetLastCommittedURL().spec());
  EXPECT_EQ(*top_frame.FindString("origin"), "file://");
  EXPECT_EQ(top_frame.FindBool("initialEmptyDocument"), false);
  // The main frame has the "parent" key with a none value, while the child's holds the main
  // frame's routing id. Find must therefore return a value here, not null.
  EXPECT_TRUE(top_frame.Find("parent")->is_none());
  EXPECT_TRUE(top_frame.FindDict("settings"));
  EXPECT_THAT(Ints(top_frame.FindList("worlds")), ElementsAre(0, 999));
  EXPECT_EQ(child_frame.FindInt("parent"), main_frame);
  EXPECT_EQ(*child_frame.FindString("name"), "in");
  EXPECT_THAT(Ints(child_frame.FindList("worlds")), ElementsAre(0));
  EXPECT_TRUE(dump.FindDict("worldSettings"));

  // A second document: the iframe goes with the old one (release, destroyed), then the main world's context
  // is released before the isolated world's, and only then is the window cleared.
  const size_t before = LogLines(dump).size();
  // This document has no script, so the expected notices stop at DidCreateDocumentElement and no
  // new context is announced.
  page->GetController().LoadURLWithParams(NavigationController::LoadURLParams(WriteDocument("next.html", "<p>n")));
  log->RunUntil("DidStopLoading");
  // The first dump held twelve lines, five for each frame and two for world 999, so the comparison
  // starts at index 12. The main frame keeps its routing id and has no OnFrameDestroyed: only its
  // contexts go, whereas the child is destroyed.
  EXPECT_THAT(LogLines(Dump(process), before),
              ElementsAre(in + " WillReleaseScriptContext 0", in + " OnFrameDestroyed",
                          top + " WillReleaseScriptContext 0", top + " WillReleaseScriptContext 999",
                          top + " DidClearWindowObject", top + " DidCreateDocumentElement"));
}

// Follows each change a script makes from two sides: `log` holds what the main process reports
// about the page, and the dump holds what the renderer's observers were told. The log is cleared
// between steps because the comparisons are exact.
TEST_F(RendererTestControlTest, IframesThatScriptsAddAndRemoveComeAndGoInBothProcessesInOrder) {
  WriteDocument("inner.html", "<script>1</script><p>inner");
  std::unique_ptr<testing_support::PageLog> log;
  std::unique_ptr<WebContents> page = LoadedPage(&context_, WriteDocument("host.html", "<p>host"), &log);
  RenderProcessHost* process = page->GetPrimaryMainFrameProcess();
  RenderFrameHost* main_frame = page->GetPrimaryMainFrame();
  // The window must exist as soon as appendChild returns, before inner.html has loaded. The
  // upper-case tag name works because createElement lowers it in an HTML document.
  EXPECT_EQ(Eval(main_frame,
                 u"window.f = document.createElement('IFRAME'); f.setAttribute('src', 'inner.html');"
                 u"document.body.appendChild(f) === f && f.contentWindow !== null"),
            "true");
  log->RunUntil("DidFinishLoad child");
  EXPECT_THAT(log->lines, ElementsAre("RenderFrameCreated child", "DidStartNavigation child inner.html",
                                      "ReadyToCommitNavigation child inner.html",
                                      "DidFinishNavigation child inner.html committed=1 error=0",
                                      "DOMContentLoaded child", "DidFinishLoad child"));
  // Fatal, since FirstChild would give null without the second frame and the next line
  // dereferences it.
  ASSERT_EQ(FrameCount(page.get()), 2);
  // Kept as a number because the frame host is gone once the iframe is removed, while the id is
  // still needed to read the log and to show that the lookup finds nothing.
  const int child = FirstChild(page.get())->GetRoutingID();
  EXPECT_EQ(Eval(FirstChild(page.get()), u"document.body.textContent"), "\"inner\"");

  // Removed: the renderer releases the child's context and destroys it, then the main process deletes it.
  log->Clear();
  const size_t before = LogSize(process);
  // The script sees the window gone at once, in the same run that removes the iframe; the main
  // process learns of it later, hence the wait that follows.
  EXPECT_EQ(Eval(main_frame, u"f.remove(); f.contentWindow === null"), "true");
  log->RunUntil("FrameDeleted");
  EXPECT_THAT(log->lines, ElementsAre("RenderFrameDeleted child", "FrameDeleted"));
  const std::string id = std::to_string(child);
  EXPECT_THAT(LogLines(Dump(process), before),
              ElementsAre(id + " WillReleaseScriptContext 0", id + " OnFrameDestroyed"));
  EXPECT_EQ(FrameCount(page.get()), 1);
  // Besides leaving the page's tree, the frame must be gone from the lookup by process and routing
  // id.
  EXPECT_EQ(RenderFrameHost::FromID(process->GetID(), child), nullptr);

  // Several at once, in the order the script asks: a div holding two iframes (no src: about:blank) enters the
  // document, then leaves it with both.
  log->Clear();
  // The iframes are added while the div is still outside the document, so it is the last append
  // that brings both frames to life. The script ends in 1 to answer with a plain value instead of
  // a node.
  EXPECT_EQ(Eval(main_frame,
                 u"window.d = document.createElement('div');"
                 u"d.appendChild(document.createElement('iframe')); d.appendChild(document.createElement('iframe'));"
                 u"document.body.appendChild(d); 1"),
            "1");
  // Two waits, one for the end of each iframe's load.
  log->RunUntil("DidFinishLoad child");
  log->RunUntil("DidFinishLoad child");
  EXPECT_EQ(FrameCount(page.get()), 3);
  // The second iframe's request waits until the first one's document is on its way.
  EXPECT_THAT(log->lines,
              ElementsAre("RenderFrameCreated child", "DidStartNavigation child about:blank",
                          "ReadyToCommitNavigation child about:blank", "RenderFrameCreated child",
                          "DidStartNavigation child about:blank", "ReadyToCommitNavigation child about:blank",
                          "DidFinishNavigation child about:blank committed=1 error=0", "DOMContentLoaded child",
                          "DidFinishLoad child", "DidFinishNavigation child about:blank committed=1 error=0",
                          "DOMContentLoaded child", "DidFinishLoad child"));
  log->Clear();
  // Only the div is removed by name; both frames inside it must go with it, each deleted in full
  // before the next.
  EXPECT_EQ(Eval(main_frame, u"document.body.removeChild(d) === d"), "true");
  log->RunUntil("FrameDeleted");
  log->RunUntil("FrameDeleted");
  EXPECT_THAT(log->lines,
              ElementsAre("RenderFrameDeleted child", "FrameDeleted", "RenderFrameDeleted child", "FrameDeleted"));
  EXPECT_EQ(FrameCount(page.get()), 1);
  // Appending where the tree refuses it throws and changes nothing.
  EXPECT_EQ(Eval(main_frame, u"try { d.appendChild(d); 'appended' } catch (e) { e.message }"),
            "\"The node cannot be appended here\"");
}

// Two pages in two renderers: one is made to send a notice naming a frame of the other. The sender
// must lose its process, and the page whose frame was named must notice nothing.
TEST_F(RendererTestControlTest, AForgedNoticeForAnotherProcesssFrameEndsOnlyThatRenderer) {
  WriteDocument("inner.html", "<p>inner");
  std::unique_ptr<testing_support::PageLog> other_log;
  std::unique_ptr<WebContents> other =
      LoadedPage(&context_, WriteDocument("other.html", "<iframe src=inner.html></iframe>"), &other_log);
  std::unique_ptr<testing_support::PageLog> log;
  std::unique_ptr<WebContents> page = LoadedPage(&context_, WriteDocument("forger.html", "<p>f"), &log);
  // The test means something only if the processes differ; in a shared one the routing id would be
  // the sender's own.
  ASSERT_NE(page->GetPrimaryMainFrameProcess(), other->GetPrimaryMainFrameProcess());
  // The other renderer's iframe has a routing id that this renderer's frames never had.
  const int foreign = FirstChild(other.get())->GetRoutingID();
  ASSERT_EQ(RenderFrameHost::FromID(page->GetPrimaryMainFrameProcess()->GetID(), foreign), nullptr);
  // The notice itself is an ordinary one; what makes it a forgery is that `foreign` belongs to a
  // frame of the other process, as the lookup above has just shown.
  ForgeRendererNotice(page->GetPrimaryMainFrameProcess(), "DidFinishLoad", foreign, "");
  // The number is 2 here, where CrashRenderer in the next test gives 3, so the two kinds of ending
  // stay distinguishable.
  log->RunUntil("PrimaryMainFrameRenderProcessGone 2");
  EXPECT_THAT(log->lines,
              ElementsAre("RenderFrameDeleted main", "RenderViewDeleted", "PrimaryMainFrameRenderProcessGone 2"));
  // Scripts still answer in both frames of the other page, so its renderer is alive, and its empty
  // log shows that no forged load end was reported there.
  EXPECT_EQ(Eval(other->GetPrimaryMainFrame(), u"1+1"), "2");
  EXPECT_EQ(Eval(FirstChild(other.get()), u"document.body.textContent"), "\"inner\"");
  EXPECT_TRUE(other_log->lines.empty());
}

// After the crash the process host is still there to be called, as the page is kept alive. Calls
// made through it must end with a failed answer, because a caller such as EvalIn waits until one
// comes.
TEST_F(RendererTestControlTest, CrashEndsTheRendererAsACrashAndUnansweredCallsAnswerOnce) {
  std::unique_ptr<testing_support::PageLog> log;
  std::unique_ptr<WebContents> page = LoadedPage(&context_, WriteDocument("c.html", "<p>c"), &log);
  RenderProcessHost* process = page->GetPrimaryMainFrameProcess();
  CrashRenderer(process);
  log->RunUntil("PrimaryMainFrameRenderProcessGone 3");
  EXPECT_TRUE(page->IsCrashed());
  // Nothing serves the calls any more: each still answers, once.
  const EvalAnswer answer = EvalIn(process, page->GetPrimaryMainFrame()->GetRoutingID(), 0, u"1");
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.text, kNoAnswer);
  // Starts with a value so that an empty optional at the end proves that the callback ran and
  // stored "no answer".
  std::optional<base::Value> dump = base::Value(1);
  base::RunLoop run_loop;
  // The Dump helper would record a failure for the missing answer that is expected here.
  DumpRenderer(process, base::BindOnce(
                            [](std::optional<base::Value>* dump, base::RepeatingClosure quit,
                               std::optional<base::Value> answer) {
                              *dump = std::move(answer);
                              quit.Run();
                            },
                            &dump, run_loop.QuitClosure()));
  run_loop.Run();
  EXPECT_FALSE(dump.has_value());
}

}  // namespace
}  // namespace content
