/*
 * Loads small HTML strings with LoadHtmlDocument and checks what page scripts, the console client,
 * the document host and frameElement get to see. Each test builds a FrameTree on the fixture's
 * isolate, takes its top frame by reference and loads a document into it. Where the result lives
 * in script, Eval reads it back as text from a chosen world. Page scripts leave their globals in
 * kMainWorldId, while 999 serves as an isolated world that shares the nodes but not those globals.
 */
#include "engine/renderer/web/document_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/renderer/web/frame_tree.h"
#include "engine/renderer/web/script_world.h"
#include "tests/support/node_test_fixture.h"

namespace web {
namespace {

// Holds its own copies of the strings, because the client gets them by reference and the test
// reads the entries only after the load has returned.
struct ConsoleEntry {
  ConsoleLevel level;
  std::string text;
  int line;
  std::string source_url;
};

class ConsoleRecorder : public FrameClient {
 public:
  void DidAddConsoleMessage(Frame& frame, ConsoleLevel level, const std::string& text, int line,
                            const std::string& source_url) override {
    entries.push_back({level, text, line, source_url});
  }
  std::vector<ConsoleEntry> entries;
};

class DocumentLoaderTest : public testing_support::NodeTest {
 protected:
  // Evaluates `source` in the frame's world and gives its value as text.
  std::string Eval(Frame& frame, int world_id, const std::string& source) {
    v8::Local<v8::Context> frame_context = frame.script_contexts().ContextForWorld(world_id);
    v8::Context::Scope scope(frame_context);
    // Catches what the expression throws, so that a failing one gives "threw ..." and shows up as
    // a readable mismatch in the caller's EXPECT_EQ.
    v8::TryCatch try_catch(isolate());
    v8::Local<v8::String> code = v8::String::NewFromUtf8(isolate(), source.c_str()).ToLocalChecked();
    v8::Local<v8::Value> value;
    // The source has to parse: a syntax error leaves Compile empty and ToLocalChecked then ends
    // the process. Only an exception raised while running comes back as text.
    if (!v8::Script::Compile(frame_context, code).ToLocalChecked()->Run(frame_context).ToLocal(&value)) {
      return "threw " + ToUtf8(try_catch.Exception());
    }
    return ToUtf8(value);
  }
};

TEST_F(DocumentLoaderTest, PageScriptsRunInOrderAndSeeOnlyTheElementsBeforeThem) {
  FrameTree frames(isolate());
  Frame& top = frames.CreateTopFrame(1, 1, nullptr);
  // The first script stores four values, the second pushes "b" as the fifth. The third has a src
  // attribute, so its inline body must not run; if it did, a sixth part would show in the joined
  // string.
  LoadHtmlDocument(top, net::Url("file:///app/index.html"),
                   "<title>T</title><p id=before>b</p>"
                   "<script>var seen = [document.getElementById('before') !== null,"
                   " document.getElementById('after') === null, document.URL, document.title];</script>"
                   "<script>seen.push(document.getElementById('before').textContent);</script>"
                   "<script src=ignored.js>seen.push('src script body ran')</script>"
                   "<p id=after>a</p>");
  EXPECT_EQ(Eval(top, kMainWorldId, "seen.join('|')"), "true|true|file:///app/index.html|T|b");
  EXPECT_EQ(Eval(top, kMainWorldId, "document.getElementById('after').tagName"), "P");
  EXPECT_EQ(Eval(top, kMainWorldId, "document.getElementById('after').getAttribute('id')"), "after");
  // Identity, not just equal content: two lookups of one node must give the same wrapper object.
  EXPECT_EQ(Eval(top, kMainWorldId, "document.getElementById('after') === document.getElementById('after')"), "true");
  // typeof gives "undefined" for a name that was never declared, where a plain read would throw.
  // The next check finds the paragraph from the same world, so the nodes are shared although the
  // globals are not.
  EXPECT_EQ(Eval(top, 999, "typeof seen"), "undefined") << "page scripts run in the main world only";
  EXPECT_EQ(Eval(top, 999, "document.getElementById('after').textContent"), "a");
  EXPECT_EQ(Eval(top, kMainWorldId, "window === self && self === globalThis && frameElement === null"), "true");
}

TEST_F(DocumentLoaderTest, SettingTextContentReplacesTheChildrenWithOneTextNode) {
  FrameTree frames(isolate());
  Frame& top = frames.CreateTopFrame(1, 1, nullptr);
  LoadHtmlDocument(top, net::Url("file:///app/index.html"), "<h1 id=h>old <b id=b>bold</b></h1>");
  const struct {
    const char* value;
    const char* text;
  } cases[] = {{"'new text'", "new text"}, {"42", "42"}, {"''", ""}, {"null", ""}};
  // Each value is pasted in as script source. 'new text' keeps its quotes and is a string, 42
  // arrives as a number and reads back as "42", and null reads back as the empty text.
  for (const auto& c : cases) {
    Eval(top, kMainWorldId, std::string("document.getElementById('h').textContent = ") + c.value);
    EXPECT_EQ(Eval(top, kMainWorldId, "document.getElementById('h').textContent"), c.text) << c.value;
  }
  EXPECT_EQ(Eval(top, kMainWorldId, "document.getElementById('b') === null"), "true") << "the old children left";
  // The write goes through the isolated world's wrapper and is read through the main world's, so
  // the text has to live in the node and not in either wrapper.
  Eval(top, 999, "document.getElementById('h').textContent = 'from another world'");
  EXPECT_EQ(Eval(top, kMainWorldId, "document.getElementById('h').textContent"), "from another world");
}

// The host hears of the document element after the frame's observers and before any page script: the moment
// the runtime's document-start work is done in.
TEST_F(DocumentLoaderTest, TheHostHearsOfTheDocumentElementBeforeThePageScripts) {
  // One object takes both notices, which differ only in their parameters, so that their order
  // relative to each other lands in one list.
  class StartRecorder : public DocumentHost, public FrameObserver {
   public:
    void DidCreateDocumentElement() override { steps.push_back("observer"); }
    void DidCreateDocumentElement(Frame& frame) override {
      v8::Local<v8::Context> context = frame.script_contexts().ContextForWorld(kMainWorldId);
      v8::Context::Scope scope(context);
      v8::Local<v8::Value> ran;
      // Before the page script runs, the global has no "ran", the read gives undefined and the
      // step is "host". Had the script run first, the value would be true and the step "host after
      // a script".
      const bool script_ran =
          context->Global()->Get(context, v8::String::NewFromUtf8Literal(context->GetIsolate(), "ran")).ToLocal(&ran) &&
          ran->IsTrue();
      steps.push_back(script_ran ? "host after a script" : "host");
    }
    std::vector<std::string> steps;
  };
  FrameTree frames(isolate());
  Frame& top = frames.CreateTopFrame(1, 1, nullptr);
  StartRecorder recorder;
  top.AddObserver(&recorder);
  LoadHtmlDocument(top, net::Url("file:///app/index.html"), "<html><body><script>var ran = true;</script>", &recorder);
  // The recorder is declared after the tree and so is destroyed before it; it has to be unhooked
  // while both are alive.
  top.RemoveObserver(&recorder);
  // Comparing the whole list also proves that each notice came exactly once.
  EXPECT_EQ(recorder.steps, (std::vector<std::string>{"observer", "host"}));
  EXPECT_EQ(Eval(top, kMainWorldId, "ran"), "true");
}

TEST_F(DocumentLoaderTest, ConsoleCallsAndUncaughtExceptionsReachTheClient) {
  FrameTree frames(isolate());
  Frame& top = frames.CreateTopFrame(1, 1, nullptr);
  ConsoleRecorder console;
  top.set_client(&console);
  LoadHtmlDocument(top, net::Url("file:///app/page.html"),
                   "<script>\nconsole.error('x', 2);\nconsole.log('y')</script>"
                   "<script>\n\nthrow new Error('boom')</script>"
                   "<script>console.warn('after the throw')</script>");
  struct Expected {
    ConsoleLevel level;
    const char* text;
    int line;
  } expected[] = {
      {ConsoleLevel::kError, "x 2", 2},
      {ConsoleLevel::kInfo, "y", 3},
      {ConsoleLevel::kError, "Uncaught Error: boom", 3},
      {ConsoleLevel::kWarning, "after the throw", 1},
  };
  // Has to be an ASSERT: with fewer entries than expected, the loop below would index past the
  // end.
  ASSERT_EQ(console.entries.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_EQ(console.entries[i].level, expected[i].level) << i;
    EXPECT_EQ(console.entries[i].text, expected[i].text) << i;
    EXPECT_EQ(console.entries[i].line, expected[i].line) << i;
    EXPECT_EQ(console.entries[i].source_url, "file:///app/page.html") << i;
  }
}

TEST_F(DocumentLoaderTest, FrameElementIsTheOwnerInTheParentsDocumentInTheSameWorld) {
  FrameTree frames(isolate());
  Frame& top = frames.CreateTopFrame(1, 1, nullptr);
  LoadHtmlDocument(top, net::Url("file:///app/index.html"), "<iframe id=inner name=n></iframe>");
  Frame& child = frames.CreateChildFrame(top, top.document().GetElementById("inner"), 2, 2, "n");
  LoadHtmlDocument(child, net::Url("data:text/html,<p>"), "<p>child</p>");

  EXPECT_EQ(Eval(child, kMainWorldId, "frameElement.tagName + ' ' + frameElement.id"), "IFRAME inner");
  EXPECT_EQ(Eval(child, kMainWorldId, "document.URL"), "data:text/html,<p>");
  // The same owner wrapper the parent's world sees, and another one in an isolated world.
  v8::Local<v8::Object> from_child;
  {
    v8::Local<v8::Context> child_context = child.script_contexts().ContextForWorld(kMainWorldId);
    v8::Context::Scope scope(child_context);
    // Taken as an object and not through Eval, because text cannot show whether two wrappers are
    // the same one. The handle stays usable after the block, since a context scope ends no
    // handles.
    from_child = child_context->Global()
                     ->Get(child_context, v8::String::NewFromUtf8Literal(isolate(), "frameElement"))
                     .ToLocalChecked()
                     .As<v8::Object>();
  }
  dom::Node* owner = top.document().GetElementById("inner");
  // One node, two worlds: the child's main world gets the very wrapper that the parent's main
  // world has, while world 999 has a different one for the same iframe.
  EXPECT_TRUE(from_child->StrictEquals(top.script_contexts().WrapperFor(kMainWorldId, *owner).ToLocalChecked()));
  EXPECT_FALSE(from_child->StrictEquals(top.script_contexts().WrapperFor(999, *owner).ToLocalChecked()));
}

}  // namespace
}  // namespace web
