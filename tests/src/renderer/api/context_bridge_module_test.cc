/*
 * Drives the context bridge's module from two script worlds of one frame and checks what one world
 * can see of what the other hands over. The fixture gives both worlds the exports as a global and
 * a table of the C++ error texts, so that a script can compare a caught message by a short key. A
 * test runs source text in one world and then looks from the other; results come back as text.
 * What a script leaves on a global stays for the whole test, so rows may build on earlier ones.
 */
#include "src/renderer/api/context_bridge_module.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/base/feature_list.h"
#include "src/renderer/context_bridge/bridge_errors.h"
#include "tests/src/renderer/context_bridge/frame_worlds_test.h"

namespace api {
namespace {

using renderer::kIsolatedWorldId;
using renderer::kMainWorldId;

// The module's exports as `bridge` in both worlds of the top frame, each made in its world.
class ContextBridgeModuleTest : public renderer::FrameWorldsTest {
 protected:
  void SetUp() override {
    FrameWorldsTest::SetUp();
    if (HasFatalFailure()) return;
    for (int world_id : {kMainWorldId, kIsolatedWorldId}) {
      v8::Local<v8::Context> context = World(world_id);
      // v8::Object::New uses the context that is entered; without this scope the exports object
      // would not belong to the world whose global receives it.
      v8::Context::Scope scope(context);
      v8::Local<v8::Object> exports = v8::Object::New(isolate());
      InitializeContextBridgeModule(exports, v8::Undefined(isolate()), context, nullptr);
      SetGlobalIn(context, "bridge", exports);
      SetGlobalIn(context, "MESSAGES", Messages(context));
    }
  }

  void TearDown() override {
    // The instance is set through a static call, so a list installed by one test would outlive its
    // fixture and change how the next test publishes.
    base::FeatureList::ClearInstanceForTesting();
    FrameWorldsTest::TearDown();
  }

  std::string InMain(const std::string& source) { return EvalText(World(kMainWorldId), source); }
  std::string InIsolated(const std::string& source) { return EvalText(World(kIsolatedWorldId), source); }

 private:
  // Builds the table that the `expected` columns name by key. The caller must have entered
  // `context`, since the object is created in whichever context is current.
  v8::Local<v8::Object> Messages(v8::Local<v8::Context> context) {
    v8::Local<v8::Object> messages = v8::Object::New(isolate());
    const std::pair<const char*, const char*> texts[] = {
        {"present", context_bridge::kKeyAlreadyPresentMessage}, {"refused", context_bridge::kPublishRefusedMessage},
        {"negative", context_bridge::kNegativeWorldIdMessage},  {"path", context_bridge::kKeyPathNotObjectMessage},
        {"depth", context_bridge::kNestingTooDeepMessage},
    };
    for (const auto& [key, text] : texts) {
      EXPECT_TRUE(messages
                      ->Set(context, v8::String::NewFromUtf8(isolate(), key).ToLocalChecked(),
                            v8::String::NewFromUtf8(isolate(), text).ToLocalChecked())
                      .FromMaybe(false));
    }
    return messages;
  }
};

TEST_F(ContextBridgeModuleTest, APublishedApiIsFrozenReadOnlyAndCallsBack) {
  EXPECT_EQ(InIsolated(R"(
    globalThis.calls = [];
    class Token { constructor() { this.kind = 'token'; } spend() {} }
    bridge.publishIntoWorld(0, 'api', {
      version: 1,
      nested: {list: [{deep: true}]},
      ping(x) { calls.push(x); return {pong: x.n + 1}; },
      token: new Token(),
      greeting: document.getElementById('greeting'),
      bytes: new Uint8Array([1]),
    });
    'published')"),
            "published");
  // The row that assigns and deletes relies on sloppy mode, where writing a read-only property or
  // deleting a non-configurable one fails silently; strict code would throw instead. `spend` sits
  // on Token's prototype and not on the instance, so the copy lacks it. The typed array has to
  // pass unfrozen because Object.freeze throws on one that has elements.
  const struct {
    const char* what;
    const char* check;  // in the main world
  } cases[] = {
      {"the value and what it holds are frozen",
       "Object.isFrozen(api) && Object.isFrozen(api.nested) && Object.isFrozen(api.nested.list) && "
       "Object.isFrozen(api.nested.list[0])"},
      {"the property is read-only and non-deletable",
       "(() => { const d = Object.getOwnPropertyDescriptor(globalThis, 'api'); "
       "return d.enumerable && !d.writable && !d.configurable; })()"},
      {"assigning and deleting change nothing",
       "(() => { api = 5; delete globalThis.api; return api.version; })() === 1"},
      {"a call reaches the isolated world and its result is a main-world copy",
       "(() => { const r = api.ping({n: 1}); return Object.getPrototypeOf(r) === Object.prototype && r.pong === 2; "
       "})()"},
      {"a class instance arrives as a plain object",
       "api.token.kind === 'token' && api.token.spend === undefined && "
       "Object.getPrototypeOf(api.token) === Object.prototype"},
      {"a node is the main world's own wrapper", "api.greeting === document.getElementById('greeting')"},
      {"a typed array passes unfrozen", "api.bytes instanceof Uint8Array && !Object.isFrozen(api.bytes)"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(InMain(test.check), "true") << test.check;
  }
  // The ping row above made the only call, hence one entry. Its prototype is compared with the
  // isolated world's own Object.prototype, which shows that arguments are copied on the way in as
  // results are on the way out.
  EXPECT_EQ(InIsolated("calls.length === 1 && Object.getPrototypeOf(calls[0]) === Object.prototype"), "true");
}

TEST_F(ContextBridgeModuleTest, AValueWhosePartsAreSharedIsFrozenOncePerObject) {
  // 40 levels of two references to the level below: 2**40 paths, 41 objects. Freezing by path would not end.
  EXPECT_EQ(InIsolated("let shared = {leaf: true};"
                       "for (let i = 0; i < 40; ++i) shared = {left: shared, right: shared};"
                       "bridge.publishIntoWorld(0, 'diamonds', shared); 'published'"),
            "published");
  // Following `left` alone is enough: as `left` and `right` are the same object at each of the 40
  // levels, one path meets all 41 objects. It also shows that the copy keeps shared references
  // shared.
  EXPECT_EQ(InMain("(() => { let o = diamonds; for (let i = 0; i < 40; ++i) {"
                   "  if (!Object.isFrozen(o) || o.left !== o.right) return false; o = o.left; }"
                   "  return Object.isFrozen(o) && o.leaf; })()"),
            "true");
}

TEST_F(ContextBridgeModuleTest, PublishingRefusesWhatItMustNotDo) {
  const struct {
    const char* what;
    bool from_main_world;
    const char* call;
    const char* expected;  // the message of the Error thrown in the caller
  } cases[] = {
      {"a key the target global owns", false, "bridge.publishIntoWorld(0, 'document', {})", "present"},
      {"the same key twice", false, "bridge.publishIntoWorld(0, 'twice', 1); bridge.publishIntoWorld(0, 'twice', 2)",
       "present"},
      {"a page world publishing", true, "bridge.publishIntoWorld(0, 'fromPage', {})", "refused"},
      {"a negative world id", false, "bridge.publishIntoWorld(-1, 'x', {})", "negative"},
      {"a value nested too deep, thrown in the caller's world", false,
       "(() => { let v = 1; for (let i = 0; i < 1000; ++i) v = [v]; bridge.publishIntoWorld(0, 'deep', v); })()",
       "depth"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    // `instanceof Error` holds only for an error made in the world that runs the probe, so a
    // message thrown with the other world's Error fails here. Any other outcome comes back as
    // readable text instead of 'thrown'.
    const std::string probe = std::string("(() => { try { ") + test.call +
                              "; return 'no error'; } catch (e) { return e instanceof Error && "
                              "e.message === MESSAGES." +
                              test.expected + " ? 'thrown' : String(e); } })()";
    EXPECT_EQ(test.from_main_world ? InMain(probe) : InIsolated(probe), "thrown");
  }
  // A refused call must leave no property behind, and typeof gives 'undefined' for a missing
  // global. `twice` still reads 1, the value of the first call, because the second was refused and
  // not merged or swapped in.
  EXPECT_EQ(InMain("typeof fromPage + ' ' + typeof deep + ' ' + twice"), "undefined undefined 1");
}

TEST_F(ContextBridgeModuleTest, PublishingIntoAnotherIsolatedWorldMakesItsContext) {
  EXPECT_EQ(InIsolated("bridge.publishIntoWorld(1001, 'shared', {n: 3}); 'ok'"), "ok");
  // The test first asks for world 1001 after the publishing, so the property must already be in
  // the context that this gives.
  EXPECT_EQ(EvalText(World(1001), "shared.n === 3 && Object.isFrozen(shared)"), "true");
}

TEST_F(ContextBridgeModuleTest, WithWritablePublishingOnTheValueStaysWritable) {
  auto features = std::make_unique<base::FeatureList>();
  features->InitializeFromCommandLine("ContextBridgeWritablePublishing", "");
  base::FeatureList::SetInstance(std::move(features));
  // A name no window member has (window.open exists in every world).
  EXPECT_EQ(InIsolated("bridge.publishIntoWorld(0, 'writable', {n: 1}); 'ok'"), "ok");
  // An assignment gives its right-hand side even when the write is ignored, so `(writable = 2) ===
  // 2` proves nothing by itself; reading the property again does.
  EXPECT_EQ(InMain("!Object.isFrozen(writable) && (writable = 2) === 2 && writable === 2"), "true");
}

TEST_F(ContextBridgeModuleTest, OverridesFollowTheKeyPathInTheMainWorld) {
  EvalIn(World(kMainWorldId), "globalThis.holder = {inner: {}}; globalThis.notAnObject = 5;");
  // The rows share `holder`, so their order counts: the empty-path row expects exactly the keys
  // inner, computed and both, the last two of which come from the accessor rows before it.
  const struct {
    const char* what;
    const char* call;      // in the isolated world
    const char* expected;  // its value as text
    const char* check;     // in the main world afterwards; must give true
  } cases[] = {
      {"a value at the end of the path",
       "bridge.overrideMainWorldValueAlongTheKeyPath(['holder', 'inner', 'value'], {y: 1}, false)", "undefined",
       "holder.inner.value.y === 1 && Object.getPrototypeOf(holder.inner.value) === Object.prototype"},
      {"an accessor at the end of the path",
       "bridge.overrideMainWorldAccessorAlongTheKeyPath(['holder', 'computed'], () => 42, null)", "true",
       "holder.computed === 42 && typeof Object.getOwnPropertyDescriptor(holder, 'computed').get === 'function'"},
      {"an accessor with a setter", R"((() => {
         globalThis.stored = 0;
         return bridge.overrideMainWorldAccessorAlongTheKeyPath(['holder', 'both'], () => stored, (x) => { stored = x; });
       })())",
       "true", "(holder.both = 9, holder.both === 9)"},
      {"an empty path changes nothing", "bridge.overrideMainWorldValueAlongTheKeyPath([], {}, false)", "undefined",
       "Reflect.ownKeys(holder).join() === 'inner,computed,both'"},
      {"an empty accessor path gives false", "bridge.overrideMainWorldAccessorAlongTheKeyPath([], () => 1, null)",
       "false", "true"},
      {"a path through a missing name throws",
       "(() => { try { bridge.overrideMainWorldValueAlongTheKeyPath(['missing', 'x'], {}, false); } "
       "catch (e) { return e.message === MESSAGES.path; } })()",
       "true", "!('missing' in globalThis)"},
      {"a path through a primitive throws",
       "(() => { try { bridge.overrideMainWorldAccessorAlongTheKeyPath(['notAnObject', 'x'], () => 1, null); } "
       "catch (e) { return e.message === MESSAGES.path; } })()",
       "true", "notAnObject === 5"},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    // The override has to run before its check. In the setter row the main world's `holder.both =
    // 9` runs the isolated world's setter, which keeps 9 in that world's `stored`; the read after
    // the comma then runs the getter and gets 9 back.
    EXPECT_EQ(InIsolated(test.call), test.expected);
    EXPECT_EQ(InMain(test.check), "true") << test.check;
  }
}

TEST_F(ContextBridgeModuleTest, TellsWhetherTheCallerIsInTheMainWorld) {
  EXPECT_EQ(InMain("bridge.isCallerInTheMainWorld()"), "true");
  EXPECT_EQ(InIsolated("bridge.isCallerInTheMainWorld()"), "false");
}

TEST_F(ContextBridgeModuleTest, ArgumentsAreCheckedByTheBindingLayer) {
  EXPECT_EQ(
      InIsolated("(() => { try { bridge.publishIntoWorld('zero', 'k', 1); } catch (e) { return e.message; } })()"),
      "Argument at index 0 could not be converted from string");
  // The value override takes only an object, so the binding layer refuses the number 1 before any
  // path is followed, whereas publishIntoWorld accepts a bare number.
  EXPECT_EQ(InIsolated("(() => { try { bridge.overrideMainWorldValueAlongTheKeyPath(['a'], 1, false); } "
                       "catch (e) { return e.message; } })()"),
            "Argument at index 1 could not be converted from number");
}

}  // namespace
}  // namespace api
