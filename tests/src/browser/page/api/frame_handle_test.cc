// Frame handles over stand-in renderers: the module's lookups wait for a ready application, messages reach
// the frame's renderer in order, and pages and frames convert to script and back only while they are there.

#include "src/browser/page/api/frame_handle.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/values/values.h"
#include "engine/content/browser/render_process_host.h"
#include "engine/ipc/receiver.h"
#include "src/binding/context_menu_converter.h"
#include "src/binding/lazy_frame_property.h"
#include "src/binding/structured_clone.h"
#include "src/browser/app/browser_application.h"
#include "src/browser/page/api/frame_converters.h"
#include "src/browser/page/api/web_page.h"
#include "src/common/page_ipc/renderer_api.h"
#include "tests/src/browser/page/api/page_test_fixture.h"

namespace api {
namespace {

// The renderer's end of a frame's interface: what arrives, in order.
class RecordingRendererApi : public page_ipc::RendererApi {
 public:
  explicit RecordingRendererApi(v8::Isolate* isolate) : isolate_(isolate) {}
  // The channel hands over the pipe end only once, so it is moved into `receiver_`, which from
  // then on dispatches each incoming call to the overrides below.
  void Bind(ipc::PendingReceiver<page_ipc::RendererApi> receiver) { receiver_.Bind(std::move(receiver)); }

  // Records the internal flag as 1 or 0, then the channel and the arguments as JSON, so
  // `sendMessage(true, 'first', [1, 'two'])` becomes `Message 1 first [1,"two"]`.
  void Message(bool internal, std::string channel, ipc::CloneableMessage arguments) override {
    v8::HandleScope scope(isolate_);
    v8::Local<v8::Value> value = binding::DeserializeValue(isolate_, arguments);
    v8::Local<v8::String> json;
    // Stays in the record when Stringify yields no string, so bad arguments show up as a failed
    // comparison and not as a crash here.
    std::string text = "unreadable";
    if (v8::JSON::Stringify(isolate_->GetCurrentContext(), value).ToLocal(&json)) {
      text = *v8::String::Utf8Value(isolate_, json);
    }
    calls.push_back(std::string("Message ") + (internal ? "1 " : "0 ") + channel + " " + text);
  }
  // Only the number of ports is kept; the message's value is not decoded, so a test cannot tell
  // from this record what was posted.
  void ReceivePostMessage(std::string channel, ipc::TransferableMessage message) override {
    calls.push_back("ReceivePostMessage " + channel + " ports=" + std::to_string(message.ports.size()));
  }
  // The reply is run at once so that its callback is never dropped unanswered; the descriptor
  // closes when its parameter goes out of scope.
  void TakeHeapSnapshot(base::ScopedFD, base::OnceCallback<void(bool)> reply) override { std::move(reply).Run(false); }

  std::vector<std::string> calls;

 private:
  v8::Isolate* const isolate_;
  // Declared after `calls`, so it is destroyed first and no call can arrive while the list is
  // already gone.
  ipc::Receiver<page_ipc::RendererApi> receiver_{this};
};

class FrameHandleTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function; without this check the
    // module would be set up in an environment that may not exist.
    if (HasFatalFailure()) return;
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InitializeFrameHandleModule(exports, v8::Undefined(isolate()), context(), nullptr);
    SetGlobal("frames", exports);
  }

  // A page that has loaded a document in a stand-in renderer, as `page`.
  content::WebContents* LoadPage() {
    const net::Url url = WriteDocument("frame.html", "<p>frame");
    // The listener is registered before the load starts, so the event cannot fire unheard.
    Run("globalThis.page = new webContents.WebContents({}); globalThis.loaded = false;"
        "page.once('did-stop-loading', () => { loaded = true; }); page._loadURL('" +
        url.spec() + "', {});");
    RunUntil("loaded");
    // Stays null if the conversion fails; the caller then gets null, and its ASSERT_TRUE ends the
    // test before anything is dereferenced.
    WebPage* page = nullptr;
    EXPECT_TRUE(binding::ConvertFromScript(isolate(), Run("page").ToLocalChecked(), &page));
    return page ? page->web_contents() : nullptr;
  }
};

TEST_F(FrameHandleTest, TheLookupsWaitForTheApplication) {
  content::WebContents* page = LoadPage();
  ASSERT_TRUE(page);
  // Process id and routing id as argument text, ready to be pasted between the parentheses of a
  // lookup.
  const std::string ids = std::to_string(page->GetPrimaryMainFrame()->GetProcess()->GetID()) + ", " +
                          std::to_string(page->GetPrimaryMainFrame()->GetRoutingID());
  // The page is already loaded and the ids are real, so the only reason left for both lookups to
  // throw is that the application is not ready.
  for (const char* lookup : {"getFrame", "findFrame"}) {
    EXPECT_EQ(RunExpectingException(std::string("frames.") + lookup + "(" + ids + ")"),
              std::string("Error: ") + browser::kApplicationNotReadyMessage);
  }
  root_->application()->DidFinishLaunching(base::Value::Dict());
  // Has to run before anything reads the frame: findFrame returns only a handle that already
  // exists, while getFrame on the next line makes one. After that, both give the same object as
  // `page.mainFrame`.
  EXPECT_TRUE(RunToBool("frames.findFrame(" + ids + ") === undefined")) << "no script has seen the frame";
  EXPECT_TRUE(RunToBool("frames.getFrame(" + ids + ") === page.mainFrame"));
  EXPECT_TRUE(RunToBool("frames.findFrame(" + ids + ") === page.mainFrame"));
  // A numeric string is not accepted as a process id. Only the first nine characters are compared,
  // which leaves the rest of the message free to change.
  EXPECT_EQ(RunExpectingException("frames.getFrame('1', 2)").substr(0, 9), "TypeError");
  // Scripts can construct a handle, but it belongs to no frame: it passes instanceof, and reading
  // even its tree node id throws.
  EXPECT_TRUE(RunToBool("new frames.FrameHandle() instanceof frames.FrameHandle"));
  EXPECT_EQ(RunExpectingException("new frames.FrameHandle().treeNodeId"), "Error: Object has been destroyed");
  // An object of another class: the binding layer's receiver error.
  EXPECT_EQ(
      RunExpectingException("Object.getOwnPropertyDescriptor(frames.FrameHandle.prototype, 'name').get.call(page)"),
      "Error: Illegal invocation: receiver of the method is not an instance of FrameHandle");
}

TEST_F(FrameHandleTest, MessagesReachTheFramesRendererInOrder) {
  content::WebContents* page = LoadPage();
  ASSERT_TRUE(page);
  content::RenderFrameHost* main_frame = page->GetPrimaryMainFrame();
  RecordingRendererApi renderer_api(isolate());
  // Registered before the script sends anything, so the frame's request for the interface reaches
  // the recorder.
  main_frame->GetProcess()
      ->GetStandInFrameInterfaces(main_frame->GetRoutingID())
      .AddInterface<page_ipc::RendererApi>(
          base::BindRepeating(&RecordingRendererApi::Bind, base::Unretained(&renderer_api)));
  // The two kinds of send alternate, so the test also covers the order between different methods
  // of the interface, not just within one.
  Run("const frame = page.mainFrame;"
      "frame.sendMessage(true, 'first', [1, 'two']);"
      "frame.postWithPorts('second', {x: 3});"
      "frame.sendMessage(false, 'third', null);");
  // Stops as soon as three calls are in; after 100 turns it gives up, so a lost message fails the
  // comparison below and does not hang the test.
  for (int turn = 0; turn < 100 && renderer_api.calls.size() < 3; ++turn) base::RunLoop().RunUntilIdle();
  EXPECT_EQ(renderer_api.calls,
            (std::vector<std::string>{"Message 1 first [1,\"two\"]", "ReceivePostMessage second ports=0",
                                      "Message 0 third null"}));
}

// A page or frame converts back only while it is there; the lazily resolved frame property reads the frame's
// handle, and null once the frame is gone, as a context menu's frame does.
TEST_F(FrameHandleTest, PagesAndFramesConvertOnlyWhileTheyAreThere) {
  content::WebContents* page = LoadPage();
  ASSERT_TRUE(page);
  content::RenderFrameHost* main_frame = page->GetPrimaryMainFrame();

  content::WebContents* page_out = nullptr;
  EXPECT_TRUE(binding::ConvertFromScript(isolate(), Run("page").ToLocalChecked(), &page_out));
  EXPECT_EQ(page_out, page);
  // Strict equality: converting the native page gives back the very object the script holds, not a
  // second wrapper.
  EXPECT_TRUE(binding::ConvertToScript(isolate(), page)->StrictEquals(Run("page").ToLocalChecked()));
  // The cast selects the page overload, since a bare nullptr names no type; a null page becomes
  // script null.
  EXPECT_TRUE(binding::ConvertToScript(isolate(), static_cast<content::WebContents*>(nullptr))->IsNull());
  content::RenderFrameHost* frame_out = nullptr;
  EXPECT_TRUE(binding::ConvertFromScript(isolate(), Run("page.mainFrame").ToLocalChecked(), &frame_out));
  EXPECT_EQ(frame_out, main_frame);
  EXPECT_TRUE(binding::ConvertToScript(isolate(), main_frame)->StrictEquals(Run("page.mainFrame").ToLocalChecked()));
  // The last two are genuine page objects, so the frame conversion has to check the class and not
  // merely that it got a native wrapper. The parentheses make `({})` an object and not an empty
  // block.
  for (const char* not_one : {"({})", "null", "page", "new webContents.WebContents({})"}) {
    SCOPED_TRACE(not_one);
    EXPECT_FALSE(binding::ConvertFromScript(isolate(), Run(not_one).ToLocalChecked(), &frame_out));
  }
  EXPECT_FALSE(binding::ConvertFromScript(isolate(), Run("page.mainFrame").ToLocalChecked(), &page_out));

  // Two context menus of the main frame: one read while the frame is there, one read only after it went.
  content::ContextMenuParams menu_params;
  // The parameters carry the frame as two ids and no pointer, so the frame can be looked up when
  // the property is read.
  menu_params.frame_process_id = main_frame->GetProcess()->GetID();
  menu_params.frame_routing_id = main_frame->GetRoutingID();
  SetGlobal("menu", binding::ConvertToScript(isolate(), menu_params));
  SetGlobal("unreadMenu", binding::ConvertToScript(isolate(), menu_params));
  // This first read resolves the frame and fixes the value for `menu`; `unreadMenu` must stay
  // unread until the page is gone.
  EXPECT_TRUE(RunToBool("menu.frame === page.mainFrame"));
  // Object.keys lists names without reading values, so this check does not resolve the hidden
  // `frame` property.
  EXPECT_TRUE(RunToBool("Object.keys(unreadMenu).length === 24 && !Object.keys(unreadMenu).includes('frame')"));

  // The handle is saved in a global first, because the checks after the destruction need it
  // without going through the page.
  Run("globalThis.frame = page.mainFrame; globalThis.gone = false;"
      "page.once('destroyed', () => { gone = true; }); page.destroy();");
  RunUntil("gone");
  // The script objects outlive what they stand for: both globals still exist, but neither converts
  // to a native pointer any more.
  EXPECT_FALSE(binding::ConvertFromScript(isolate(), Run("page").ToLocalChecked(), &page_out));
  EXPECT_FALSE(binding::ConvertFromScript(isolate(), Run("frame").ToLocalChecked(), &frame_out));
  EXPECT_EQ(RunExpectingException("frame.documentUrl"), std::string("Error: ") + kFrameDisposedMessage);
  // Unlike the document URL, the tree node id can still be read after the frame is gone.
  EXPECT_TRUE(RunToBool("typeof frame.treeNodeId === 'number'"));
  EXPECT_TRUE(RunToBool("unreadMenu.frame === null"));
  EXPECT_TRUE(RunToBool("menu.frame === frame")) << "a frame read before keeps the object it read";
  binding::Dictionary later = binding::Dictionary::CreateEmpty(isolate());
  // The ids 7, 7 match no frame here, so the property gives null even though no frame was ever
  // read through this object.
  binding::SetLazyFrameProperty(later, "frame", {7, 7}, v8::DontEnum);
  SetGlobal("later", later.GetHandle());
  EXPECT_TRUE(RunToBool("later.frame === null"));
}

}  // namespace
}  // namespace api
