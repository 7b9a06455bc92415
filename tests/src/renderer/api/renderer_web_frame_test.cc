/*
 * Checks the script object that stands for a frame: running code in chosen worlds, finding related
 * frames, zoom, style sheets, spelling and settings. The object for the top frame is the global
 * `pageFrame` in its main world; tests call it from script, then read the result as text or look
 * at the state left in the engine's frame. Work that gives a promise needs the task loop and then
 * the microtasks to run, which Settled does. Several tests make a second object for the child
 * frame, destroy that frame and check what the object's members then throw.
 */
#include "src/renderer/api/renderer_web_frame.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/task/run_loop.h"
#include "engine/base/task/single_thread_task_executor.h"
#include "engine/renderer/web/embedder_element_names.h"
#include "engine/renderer/web/isolated_world_settings.h"
#include "engine/renderer/web/resource_cache.h"
#include "src/renderer/api/spell_check_provider_holder.h"
#include "src/renderer/context_bridge/bridge_errors.h"
#include "tests/src/renderer/context_bridge/frame_worlds_test.h"

namespace api {
namespace {

using renderer::kIsolatedWorldId;
using renderer::kMainWorldId;

// `pageFrame` in the top frame's main world, the top frame having one child frame.
class RendererWebFrameTest : public renderer::FrameWorldsTest {
 protected:
  void SetUp() override {
    FrameWorldsTest::SetUp();
    if (HasFatalFailure()) return;
    child_ = &frames().CreateChildFrame(top(), nullptr, 2, 2, "child");
    LoadModuleInto(World(kMainWorldId));
    SetGlobalIn(World(kMainWorldId), "MESSAGES", Messages());
  }

  void TearDown() override {
    // World settings are kept outside the fixture, by world id, so those of one test would still
    // be there in the next.
    web::ClearIsolatedWorldSettingsForTesting();
    FrameWorldsTest::TearDown();
  }

  // Makes the module in `context` and puts its frame object on that global. A test that loads a
  // new document into the top frame must call this again, because the new document comes with a
  // new main-world global. The ASSERT below leaves only this method, so a caller goes on after a
  // failure.
  void LoadModuleInto(v8::Local<v8::Context> context) {
    v8::Context::Scope scope(context);
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InitializeWebFrameModule(exports, v8::Undefined(isolate()), context, nullptr);
    v8::Local<v8::Value> frame;
    ASSERT_TRUE(
        exports->Get(context, v8::String::NewFromUtf8(isolate(), kWebFrameExport).ToLocalChecked()).ToLocal(&frame));
    SetGlobalIn(context, "pageFrame", frame);
  }

  v8::Local<v8::Object> Messages() {
    v8::Local<v8::Context> context = World(kMainWorldId);
    v8::Local<v8::Object> messages = v8::Object::New(isolate());
    // std::string values, since the last text is put together here. Its "%s" marks where the
    // member's name goes; scripts fill it in with replace() before they compare.
    const std::pair<const char*, std::string> texts[] = {
        {"noCode", kScriptWithoutCodeMessage},
        {"noResult", kNoResultMessage},
        {"emptyResult", kEmptyResultMessage},
        {"policy", kPolicyWithoutOriginMessage},
        {"reserved", kReservedWorldMessage},
        {"scale", kPageScaleLimitsMessage},
        {"zoom", kZoomFactorTooSmallMessage},
        {"negative", context_bridge::kNegativeWorldIdMessage},
        {"gone", std::string(kFrameGoneLead) + "%s" + kFrameGoneTail},
    };
    for (const auto& [key, text] : texts) {
      EXPECT_TRUE(messages
                      ->Set(context, v8::String::NewFromUtf8(isolate(), key).ToLocalChecked(),
                            v8::String::NewFromUtf8(isolate(), text.c_str()).ToLocalChecked())
                      .FromMaybe(false));
    }
    return messages;
  }

  // Runs `call` (an expression giving a promise) in the main world and gives how it settled, once the posted
  // work and the microtasks have run.
  std::string Settled(const std::string& call) {
    // `describe` must be defined on the global by the test beforehand, as each test chooses how
    // values are shown. `settled` starts as 'pending', so a promise that never settles gives a
    // plain mismatch and not the text of the call before.
    EvalIn(World(kMainWorldId), "globalThis.settled = 'pending'; (" + call +
                                    ").then((v) => { settled = 'resolved ' + describe(v); },"
                                    " (e) => { settled = 'rejected ' + e.message; });");
    // The loop goes first: the posted work settles the promise, and only then are there reactions
    // for the microtasks to run.
    base::RunLoop().RunUntilIdle();
    RunMicrotasks();
    return InMain("settled");
  }

  std::string InMain(const std::string& source) { return EvalText(World(kMainWorldId), source); }

  base::SingleThreadTaskExecutor executor_;
  // Belongs to frames(). A test that destroys the frame sets this to null, so that the stale
  // pointer is not used again.
  web::Frame* child_ = nullptr;
};

TEST_F(RendererWebFrameTest, ScriptsRunInTheirWorldAndResultsArriveAsTheCallersOwn) {
  // Tells the caller's own objects from those of another world: each world has its own
  // Object.prototype and Array.prototype, so an object passed over without a copy would read
  // 'foreign'.
  EvalIn(World(kMainWorldId),
         "globalThis.describe = (v) => (v !== null && typeof v === 'object') ?"
         " (Object.getPrototypeOf(v) === Object.prototype || Object.getPrototypeOf(v) === Array.prototype ?"
         "  'own ' : 'foreign ') + JSON.stringify(v) : String(v);");
  // Results settle by the first script alone, here 5 and not 6. A throw and a rejected promise
  // give the same message, so a caller cannot tell them apart or see the original error.
  const struct {
    const char* what;
    const char* call;
    const char* settled;
  } cases[] = {
      {"a primitive of the main world", "pageFrame.runPageScriptCode('1 + 1')", "resolved 2"},
      {"an object of the main world", "pageFrame.runPageScriptCode('({a: 1})')", "resolved own {\"a\":1}"},
      {"an object of the runtime's world, copied",
       "pageFrame.runScriptSourcesInANumberedWorld(999, [{code: '({b: [2]})'}])", "resolved own {\"b\":[2]}"},
      {"an array of another isolated world, copied",
       "pageFrame.runScriptSourcesInANumberedWorld(1001, [{code: '[3, 4]', url: 'file:///s.js'}])",
       "resolved own [3,4]"},
      {"only the first result counts", "pageFrame.runScriptSourcesInANumberedWorld(1001, [{code: '5'}, {code: '6'}])",
       "resolved 5"},
      {"an awaited promise", "pageFrame.runScriptSourcesInANumberedWorld(1001, [{code: 'Promise.resolve(7)'}])",
       "resolved 7"},
      {"an empty code counts as code", "pageFrame.runScriptSourcesInANumberedWorld(1001, [{code: ''}])",
       "resolved undefined"},
      {"a throwing script", "pageFrame.runPageScriptCode('throw new Error(\"x\")')",
       "rejected The first script of this request gave no value: it threw, its promise was rejected, or it gave "
       "nothing back."},
      {"a rejected promise", "pageFrame.runScriptSourcesInANumberedWorld(1001, [{code: 'Promise.reject(1)'}])",
       "rejected The first script of this request gave no value: it threw, its promise was rejected, or it gave "
       "nothing back."},
      {"a script without code runs nothing",
       "pageFrame.runScriptSourcesInANumberedWorld(1001, [{code: 'globalThis.ran = 1'}, {url: 'file:///x.js'}])",
       "rejected No code given."},
      {"a negative world", "pageFrame.runScriptSourcesInANumberedWorld(-1, [{code: '1'}])",
       "rejected World ids are never negative"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(Settled(test.call), test.settled);
  }
  // The refused request's first script did have code and would have set `ran`. That it is
  // undefined shows that the whole list is checked before any script runs.
  EXPECT_EQ(EvalText(World(1001), "typeof ran"), "undefined");
}

TEST_F(RendererWebFrameTest, TheResultCallbackRunsBeforeThePromiseSettles) {
  // The callback takes the result first and the error second, so a success logs 'callback 3
  // undefined'. The second request fails on `{}`, a script without code, and reports that both to
  // its callback and through its promise.
  EXPECT_EQ(InMain("globalThis.log = [];"
                   "pageFrame.runPageScriptCode('3', (r, e) => log.push('callback ' + r + ' ' + e))"
                   "    .then((v) => log.push('then ' + v));"
                   "pageFrame.runScriptSourcesInANumberedWorld(1001, [{}], (r, e) => log.push('missing ' + e.message))"
                   "    .catch((e) => log.push('catch ' + e.message));"
                   "'started'"),
            "started");
  base::RunLoop().RunUntilIdle();
  RunMicrotasks();
  // Each request's callback comes before its own promise's reaction.
  EXPECT_EQ(InMain("log.join('|')"), "callback 3 undefined|then 3|missing No code given.|catch No code given.");
}

TEST_F(RendererWebFrameTest, TheModeChoosesTheTimingAndTheLoadBlocking) {
  // `mode` is pasted in after the script list, so it brings its own leading comma. Names are
  // matched exactly: 'Asynchronous' with a capital is not refused but falls back to the
  // synchronous default. The last row puts the user-gesture flag before the mode, showing that the
  // flag can be left out.
  const struct {
    const char* mode;
    web::EvaluationTiming timing;
    web::LoadEventBlocking blocking;
  } cases[] = {
      {"", web::EvaluationTiming::kSynchronous, web::LoadEventBlocking::kDoNotBlock},
      {", 'asynchronous'", web::EvaluationTiming::kAsynchronous, web::LoadEventBlocking::kDoNotBlock},
      {", 'Asynchronous'", web::EvaluationTiming::kSynchronous, web::LoadEventBlocking::kDoNotBlock},
      {", 'asynchronousBlockingOnload'", web::EvaluationTiming::kAsynchronous, web::LoadEventBlocking::kBlock},
      {", true, 'asynchronous'", web::EvaluationTiming::kAsynchronous, web::LoadEventBlocking::kDoNotBlock},
  };
  EvalIn(World(kMainWorldId), "globalThis.describe = String;");
  for (const auto& test : cases) {
    SCOPED_TRACE(test.mode);
    EXPECT_EQ(Settled(std::string("pageFrame.runScriptSourcesInANumberedWorld(1001, [{code: '8'}]") + test.mode + ")"),
              "resolved 8");
    // The frame remembers only its latest execution, so the options are read right after the
    // request they belong to.
    const web::ScriptExecutionOptions& options = top().last_script_execution_options();
    EXPECT_EQ(options.world_id, 1001);
    EXPECT_EQ(options.timing, test.timing);
    EXPECT_EQ(options.load_event_blocking, test.blocking);
    EXPECT_EQ(options.back_forward_cache_option, 1);
    // The expected flag is taken from the row's own text: only the last row contains "true".
    EXPECT_EQ(options.user_gesture, std::string(test.mode).find("true") != std::string::npos);
  }
  EXPECT_EQ(Settled("pageFrame.runPageScriptCode('9', true)"), "resolved 9");
  // A main-world request leaves 0 here, where those for a numbered world leave 1.
  EXPECT_EQ(top().last_script_execution_options().back_forward_cache_option, 0);
  EXPECT_TRUE(top().last_script_execution_options().user_gesture);
}

TEST_F(RendererWebFrameTest, FramesAreFoundWithinThePageOnly) {
  // Frame 5 has no opener and frame 6 was opened by the top frame. Looking up 6 therefore
  // succeeds, while 5 gives null just like 77, an id no frame has.
  web::Frame& other_page = frames().CreateTopFrame(5, 5, nullptr);
  web::Frame& opened = frames().CreateTopFrame(6, 6, &top());
  // Both are only needed to exist; the casts keep the compiler from warning about unused
  // variables.
  static_cast<void>(other_page);
  static_cast<void>(opened);
  // Each read of `top` makes a new script object, which is why `pageFrame.top === pageFrame.top`
  // is false. Frames must be compared by their routingId, as the other rows do.
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"pageFrame.routingId", "1"},
      {"pageFrame.firstChild.routingId", "2"},
      {"pageFrame.firstChild.parent.routingId", "1"},
      {"pageFrame.firstChild.top.routingId", "1"},
      {"pageFrame.parent", "null"},
      {"pageFrame.firstChild.nextSibling", "null"},
      {"pageFrame.top === pageFrame.top", "false"},
      {"pageFrame.lookupFrameName('child').routingId", "2"},
      {"pageFrame.lookupFrameName('nobody')", "null"},
      {"pageFrame.frameIdOfObject(window)", "1"},
      {"pageFrame.frameByRoutingId(2).routingId", "2"},
      {"pageFrame.frameByRoutingId(6).opener.routingId", "1"},
      {"pageFrame.frameByRoutingId(5)", "null"},
      {"pageFrame.frameByRoutingId(77)", "null"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.expression);
    EXPECT_EQ(InMain(test.expression), test.value);
  }
}

TEST_F(RendererWebFrameTest, AfterItsFrameWentTheObjectThrowsNamingTheMember) {
  {
    v8::Context::Scope scope(World(kMainWorldId));
    // Made in the top frame's main world, so that the object stays usable from script after the
    // child and its own contexts are gone.
    gin::Handle<RendererWebFrame> of_child = RendererWebFrame::Create(isolate(), child_);
    ASSERT_FALSE(of_child.IsEmpty());
    SetGlobalIn(World(kMainWorldId), "childFrame", of_child.ToV8());
  }
  EXPECT_EQ(InMain("childFrame.routingId"), "2");
  frames().DestroyFrame(*child_);
  child_ = nullptr;
  for (const char* member : {"parent", "top", "routingId", "opener", "firstChild", "nextSibling"}) {
    SCOPED_TRACE(member);
    // Builds the expected text inside the script from the 'gone' template, so that each getter has
    // to name itself and not just say that some frame went.
    EXPECT_EQ(InMain(std::string("(() => { try { childFrame.") + member + "; return 'no error'; } catch (e) { " +
                     "return e.message === MESSAGES.gone.replace('%s', '" + member + "'); } })()"),
              "true");
  }
  EXPECT_EQ(InMain("(() => { try { childFrame.lookupFrameName('x'); } catch (e) { return e.message; } })()"),
            std::string(kFrameGoneLead) + "lookupFrameName" + kFrameGoneTail);
  EvalIn(World(kMainWorldId), "globalThis.describe = String;");
  // Running a script reports the missing frame through its promise, while the getters and
  // lookupFrameName above throw at once.
  EXPECT_EQ(Settled("childFrame.runPageScriptCode('1')"),
            "rejected " + std::string(kFrameGoneLead) + kRunScriptName + kFrameGoneTail);
  EXPECT_EQ(InMain("childFrame.frameByRoutingId(1).routingId"), "1") << "lookups by routing id still work";
}

TEST_F(RendererWebFrameTest, WorldSettingsAndScaleLimitsRefuseWhatCannotBeRight) {
  // World ids 0, 999 and every negative one tried are refused as reserved, and a policy is refused
  // when no origin comes with it. The scale limits refused are a minimum above the maximum, NaN, a
  // minimum of 0 and an infinite maximum.
  const struct {
    const char* call;
    const char* expected;  // the key of MESSAGES, or "ok"
  } cases[] = {
      {"pageFrame.configureScriptWorld(0, {securityOrigin: 'file://'})", "reserved"},
      {"pageFrame.configureScriptWorld(999, {securityOrigin: 'file://'})", "reserved"},
      {"pageFrame.configureScriptWorld(-4, {})", "reserved"},
      {"pageFrame.configureScriptWorld(1001, {csp: \"script-src 'none'\"})", "policy"},
      {"pageFrame.configureScriptWorld(1002, {securityOrigin: 'file://', csp: 'default-src *', name: 'tools'})", "ok"},
      {"pageFrame.setPageScaleLimitsOfView(3, 1)", "scale"},
      {"pageFrame.setPageScaleLimitsOfView(NaN, 2)", "scale"},
      {"pageFrame.setPageScaleLimitsOfView(0, 2)", "scale"},
      {"pageFrame.setPageScaleLimitsOfView(1, Infinity)", "scale"},
      {"pageFrame.setPageScaleLimitsOfView(0.5, 3)", "ok"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.call);
    // Turns a caught message back into its key in MESSAGES, so that the table can name errors
    // briefly. A text that is not in the table is returned whole and shows in the failure.
    EXPECT_EQ(InMain(std::string("(() => { try { ") + test.call + "; return 'ok'; } catch (e) { " +
                     "return Object.keys(MESSAGES).find((k) => MESSAGES[k] === e.message) || e.message; } })()"),
              test.expected);
  }
  // The policy without an origin must leave no settings behind for its world, not even a part of
  // them.
  EXPECT_FALSE(web::IsolatedWorldSettingsOf(1001).has_value());
  std::optional<web::IsolatedWorldSettings> settings = web::IsolatedWorldSettingsOf(1002);
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(settings->security_origin, "file://");
  EXPECT_EQ(settings->content_security_policy, "default-src *");
  EXPECT_EQ(settings->human_readable_name, "tools");
  EXPECT_EQ(top().page_scale_limits(), std::make_pair(0.5f, 3.0f));
}

TEST_F(RendererWebFrameTest, ZoomWithoutAPageObjectReadsLevelZeroAndFactorsBelowTheMinimumAreRefused) {
  EXPECT_EQ(InMain("pageFrame.getZoomLevel()"), "0") << "no main-process page answers";
  EXPECT_EQ(InMain("pageFrame.getZoomFactor()"), "1");
  // 0.25 is the lowest factor accepted, so 0.2499 is refused, and NaN along with it. setZoomLevel
  // has no such floor: level -40 passes although level 1 is only a factor of 1.2 and lower levels
  // shrink the page.
  const struct {
    const char* call;
    const char* outcome;
  } cases[] = {
      {"pageFrame.setZoomFactor(0.25)", "ok"},     {"pageFrame.setZoomFactor(3)", "ok"},
      {"pageFrame.setZoomFactor(0.2499)", "zoom"}, {"pageFrame.setZoomFactor(NaN)", "zoom"},
      {"pageFrame.setZoomLevel(-40)", "ok"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.call);
    EXPECT_EQ(InMain(std::string("(() => { try { ") + test.call + "; return 'ok'; } catch (e) { " +
                     "return Object.keys(MESSAGES).find((k) => MESSAGES[k] === e.message) || e.message; } })()"),
              test.outcome);
  }
  EXPECT_DOUBLE_EQ(ZoomLevelToZoomFactor(1), 1.2);
  // The smallest factor must survive the way to a level and back, or reading the zoom after
  // setting it would give a slightly different value.
  EXPECT_DOUBLE_EQ(ZoomLevelToZoomFactor(ZoomFactorToZoomLevel(0.25)), 0.25);

  // A frame that went answers level 0 (factor 1) while the query throws, naming the level's getter.
  {
    v8::Context::Scope scope(World(kMainWorldId));
    gin::Handle<RendererWebFrame> of_child = RendererWebFrame::Create(isolate(), child_);
    ASSERT_FALSE(of_child.IsEmpty());
    SetGlobalIn(World(kMainWorldId), "childFrame", of_child.ToV8());
  }
  frames().DestroyFrame(*child_);
  child_ = nullptr;
  for (const char* call : {"childFrame.getZoomLevel()", "childFrame.getZoomFactor()"}) {
    SCOPED_TRACE(call);
    EXPECT_EQ(InMain(std::string("(() => { try { ") + call + "; } catch (e) { return e.message; } })()"),
              std::string(kFrameGoneLead) + kGetZoomLevelName + kFrameGoneTail);
  }
}

TEST_F(RendererWebFrameTest, PreferencesAnswerTheFourKeysExactly) {
  web::FrameSettings settings;
  settings.is_web_view = true;
  settings.embedder_window_hidden = true;
  settings.script_runtime_in_page = false;
  settings.embedded_view_element = true;
  top().set_settings(settings);
  // The opened frame gets the same settings as the top frame, with is_web_view true, yet answers
  // false for 'isWebView': a frame with an opener does not count as one.
  web::Frame& opened = frames().CreateTopFrame(6, 6, &top());
  opened.set_settings(settings);
  // A known key that is off gives false and an unknown one gives null, so the two can be told
  // apart. Keys are matched with their case, hence null for 'IsWebView'.
  const struct {
    const char* expression;
    const char* value;
  } cases[] = {
      {"pageFrame.preferenceOfPage('isWebView')", "true"},
      {"pageFrame.frameByRoutingId(6).preferenceOfPage('isWebView')", "false"},
      {"pageFrame.preferenceOfPage('hiddenPage')", "true"},
      {"pageFrame.preferenceOfPage('nodeIntegration')", "false"},
      {"pageFrame.preferenceOfPage('webviewTag')", "true"},
      {"pageFrame.preferenceOfPage('IsWebView')", "null"},
      {"pageFrame.preferenceOfPage('contextIsolation')", "null"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.expression);
    EXPECT_EQ(InMain(test.expression), test.value);
  }
}

TEST_F(RendererWebFrameTest, EmbedderElementNamesAreAllowedOnlyDuringTheCall) {
  v8::Local<v8::Context> main = World(kMainWorldId);
  // A native function, because the scope's state is visible to C++ only; script calls it to read
  // the state at that very moment.
  v8::Local<v8::Function> probe = v8::Function::New(main, [](const v8::FunctionCallbackInfo<v8::Value>& info) {
                                    info.GetReturnValue().Set(web::EmbedderElementNameScope::IsActive());
                                  }).ToLocalChecked();
  SetGlobalIn(main, "namesAllowed", probe);
  EXPECT_EQ(InMain("let during; pageFrame.allowEmbedderElementNamesDuring(window, () => { during = namesAllowed(); });"
                   "during + ' ' + namesAllowed()"),
            "true false");
  // A throw in the callback must reach the caller and still end the scope. Without that, the names
  // would stay allowed for whatever script runs next.
  EXPECT_EQ(
      InMain("(() => { try { pageFrame.allowEmbedderElementNamesDuring(window, () => { throw new Error('in'); }); }"
             " catch (e) { return e.message + ' ' + namesAllowed(); } })()"),
      "in false");
}

TEST_F(RendererWebFrameTest, CommittedTextGoesIntoTheFocusedFieldOnly) {
  web::LoadHtmlDocument(top(), net::Url("file:///form.html"), "<input id=name value=Ada><p id=label>x</p>");
  LoadModuleInto(World(kMainWorldId));
  // Nothing is focused yet, so this text must be lost without an error and must not turn up in the
  // field later.
  InMain("pageFrame.commitText(' nobody')");
  dom::Node* input = top().document().GetElementById("name");
  ASSERT_NE(input, nullptr);
  top().set_focused_element(input);
  // The text is added after what the field holds: 'Ada' and ' Lovelace' give 'Ada Lovelace'.
  InMain("pageFrame.commitText(' Lovelace')");
  top().set_focused_element(top().document().GetElementById("label"));
  InMain("pageFrame.commitText(' not a field')");
  EXPECT_EQ(*input->GetAttribute("value"), "Ada Lovelace");
  // The paragraph had the focus for the last commit. GetAttribute gives null for an attribute that
  // is not there, so this shows that none was created on it.
  EXPECT_EQ(top().document().GetElementById("label")->GetAttribute("value"), nullptr);
}

TEST_F(RendererWebFrameTest, SpellingWithoutAMainProcessCountsAsNotCorrectWithoutSuggestions) {
  // With no answer to go by, even a correct word such as 'the' is reported as misspelled, and the
  // list of suggestions stays empty.
  EXPECT_EQ(InMain("pageFrame.wordIsMisspelled('the')"), "true");
  EXPECT_EQ(InMain("JSON.stringify(pageFrame.suggestionsForWord('teh'))"), "[]");
  {
    v8::Context::Scope scope(World(kMainWorldId));
    gin::Handle<RendererWebFrame> of_child = RendererWebFrame::Create(isolate(), child_);
    ASSERT_FALSE(of_child.IsEmpty());
    SetGlobalIn(World(kMainWorldId), "childFrame", of_child.ToV8());
  }
  frames().DestroyFrame(*child_);
  child_ = nullptr;
  // A frame that is gone is told apart from an unanswered question: the first throws, the second
  // gives the defaults above.
  EXPECT_EQ(InMain("(() => { try { childFrame.suggestionsForWord('x'); } catch (e) { return e.message; } })()"),
            std::string(kFrameGoneLead) + kSuggestionsForWordName + kFrameGoneTail);
}

TEST_F(RendererWebFrameTest, StyleSheetsGoInWithTheirOriginAndOutByTheirKey) {
  // Only an own property `sheetFrom` with exactly the text 'user' makes a user sheet. Another
  // case, another type, a bare string or an inherited property is not an error but falls back to
  // an author sheet.
  const struct {
    const char* options;
    web::StyleSheetOrigin origin;
  } cases[] = {
      {"", web::StyleSheetOrigin::kAuthor},
      {", {sheetFrom: 'user'}", web::StyleSheetOrigin::kUser},
      {", {sheetFrom: 'User'}", web::StyleSheetOrigin::kAuthor},
      {", {sheetFrom: 1}", web::StyleSheetOrigin::kAuthor},
      {", 'user'", web::StyleSheetOrigin::kAuthor},
      {", Object.create({sheetFrom: 'user'})", web::StyleSheetOrigin::kAuthor},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.options);
    const std::string key = InMain(std::string("pageFrame.addStyles('p { color: red }'") + test.options + ")");
    const auto& sheets = top().inserted_style_sheets().sheets();
    ASSERT_FALSE(sheets.empty());
    // No row removes a sheet, so the one just added is at the back and the sheet at index i
    // belongs to row i.
    EXPECT_EQ(sheets.back().key, key);
    EXPECT_EQ(sheets.back().css, "p { color: red }");
    EXPECT_EQ(sheets.back().origin, test.origin);
  }
  // The keys are copied out before anything is removed, since removal changes the list they are
  // read from. Index 1 is the row with {sheetFrom: 'user'}.
  const std::string author_key = top().inserted_style_sheets().sheets().front().key;
  const std::string user_key = top().inserted_style_sheets().sheets()[1].key;
  InMain("pageFrame.removeAddedStyles('" + author_key + "'); pageFrame.removeAddedStyles('" + user_key +
         "'); pageFrame.removeAddedStyles('no such key')");
  // Six sheets went in and one goes out, which leaves five. The user sheet's key and the unknown
  // key are both passed over without an error.
  EXPECT_EQ(top().inserted_style_sheets().sheets().size(), std::size(cases) - 1)
      << "the author sheet went; the user sheet is not an author sheet";
  top().CommitDocument(net::Url("file:///next.html"));
  EXPECT_TRUE(top().inserted_style_sheets().sheets().empty()) << "sheets go with their document";
}

TEST_F(RendererWebFrameTest, EvalPermissionFollowsTheDocumentsPolicyAndTheCacheIsClearedUnderPressure) {
  // The header's name is matched in any case. default-src applies when script-src is absent, so it
  // forbids eval too; 'unsafe-eval' allows it again, and a policy that names only images says
  // nothing about scripts.
  const struct {
    const char* head;
    const char* permitted;
  } cases[] = {
      {"", "true"},
      {"<meta http-equiv=Content-Security-Policy content=\"script-src 'self'\">", "false"},
      {"<meta http-equiv=content-security-policy content=\"default-src 'self'\">", "false"},
      {"<meta http-equiv=Content-Security-Policy content=\"script-src 'self' 'unsafe-eval'\">", "true"},
      {"<meta http-equiv=Content-Security-Policy content=\"img-src *\">", "true"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.head);
    // The documents go into the child, because loading one into the top frame would take
    // `pageFrame` away with the old global.
    web::LoadHtmlDocument(*child_, net::Url("file:///child.html"), std::string(test.head) + "<p>x</p>");
    EXPECT_EQ(InMain("pageFrame.firstChild.evalPermitted()"), test.permitted);
  }
  EXPECT_EQ(InMain("JSON.stringify(pageFrame.resourceCacheStatistics().scripts)"),
            "{\"count\":0,\"size\":0,\"liveSize\":0}");
  // The counter is not reset between tests, so the check is for one more than before and not for a
  // fixed number.
  const int cleared = web::ResourceCacheClearCountForTesting();
  InMain("pageFrame.clearResourceCache()");
  EXPECT_EQ(web::ResourceCacheClearCountForTesting(), cleared + 1);
  EXPECT_EQ(web::LastMemoryPressureForTesting(), web::MemoryPressureLevel::kCritical);
}

// The frame's provider serves the text checks of every frame below its top frame and replaces an earlier one;
// a refused provider changes nothing; a sub-frame's provider is asked about no text; each provider goes with the
// context it was made in, whichever frame it serves.
TEST_F(RendererWebFrameTest, ASpellCheckProviderServesItsTopFramesTreeUntilItsContextGoes) {
  // A reference to the live list: its size follows each install and removal below without being
  // fetched again.
  const auto& holders = SpellCheckProviderHolder::All();
  // `provider(name)` makes a provider that notes its name when asked and replies at once with no
  // misspelled words. Without the reply the request would stay open and block the next one.
  InMain(
      "globalThis.asked = [];"
      "globalThis.provider = (name) => ({spellCheck(words, reply) { asked.push(name); reply([]); }});"
      "pageFrame.setSpellCheckProvider('en-US', provider('replaced'));"
      "pageFrame.setSpellCheckProvider('en-US', provider('top'))");
  EXPECT_EQ(holders.size(), 1u);
  // Sends one text check from the top frame and one from the child and gives the names of the
  // providers asked, in that order. 'top,top' means that both went to the top frame's provider.
  auto asked_after_checks = [&] {
    InMain("asked.length = 0");
    // One after the other: the checker has one request at a time.
    for (web::Frame* frame : {&top(), child_}) {
      frame->RequestTextCheck(u"teh");
      base::RunLoop().RunUntilIdle();
    }
    return InMain("asked.join()");
  };
  EXPECT_EQ(asked_after_checks(), "top,top");
  EXPECT_EQ(top().spell_check_panel_client(), SpellCheckProviderHolder::ForFrame(top())->checker());

  // A null `thrown` stands for a TypeError from the binding layer, of which only the start of the
  // text is checked. The function must be the provider's own property, and an error thrown while
  // testing for it is passed on unchanged.
  const struct {
    const char* what;
    const char* provider;
    const char* thrown;
  } refused[] = {
      {"no function", "({check() {}})", "Error: The provider has no spellCheck"},
      {"an inherited function", "Object.create(provider('inherited'))", "Error: The provider has no spellCheck"},
      {"a throwing test", "new Proxy({}, {getOwnPropertyDescriptor() { throw new Error('trap'); }})", "Error: trap"},
      {"not an object", "'spellCheck'", nullptr},
  };
  for (const auto& test : refused) {
    SCOPED_TRACE(test.what);
    const std::string result = InMain(std::string("try { pageFrame.setSpellCheckProvider('en-US', ") + test.provider +
                                      "); 'installed' } catch (e) { String(e) }");
    if (test.thrown) {
      EXPECT_EQ(result, test.thrown);
    } else {
      // rfind with position 0 can match only at the start, so this asks whether the text begins
      // with "TypeError".
      EXPECT_EQ(result.rfind("TypeError", 0), 0u) << result;
    }
    EXPECT_EQ(holders.size(), 1u);
    // Asking again after each refusal shows that the provider installed earlier is still in place
    // and still answers.
    EXPECT_EQ(asked_after_checks(), "top,top");
  }

  InMain("pageFrame.firstChild.setSpellCheckProvider('en-US', provider('child'))");
  EXPECT_EQ(holders.size(), 2u);
  EXPECT_EQ(asked_after_checks(), "top,top") << "a sub-frame's provider checks no text";
  EXPECT_EQ(child_->spell_check_panel_client(), SpellCheckProviderHolder::ForFrame(*child_)->checker());

  // Both were made in the top frame's main world.
  top().CommitDocument(net::Url("file:///app/next.html"));
  // The child's holder goes as well although the new document is the top frame's: what counts is
  // where the provider was made, and `provider` ran in the top frame's main world.
  EXPECT_TRUE(holders.empty());
  for (web::Frame* frame : {&top(), child_}) {
    EXPECT_EQ(frame->text_check_client(), nullptr);
    EXPECT_EQ(frame->spell_check_panel_client(), nullptr);
  }
}

// The provider of a sub-frame made in its parent's context goes with the sub-frame, its context still there.
TEST_F(RendererWebFrameTest, ASpellCheckProviderGoesWithItsFrame) {
  InMain("pageFrame.firstChild.setSpellCheckProvider('en-US', {spellCheck() {}})");
  ASSERT_NE(SpellCheckProviderHolder::ForFrame(*child_), nullptr);
  frames().DestroyFrame(*child_);
  // The frame is gone, so the checks that follow ask the list of holders and the top frame, not
  // the child.
  child_ = nullptr;
  EXPECT_TRUE(SpellCheckProviderHolder::All().empty());
  // No provider was set for the top frame in this test, and the child's must not have left its
  // checker there.
  EXPECT_EQ(top().text_check_client(), nullptr);
}

}  // namespace
}  // namespace api
