/*
 * Checks what a JavaScript value becomes when it is copied from one V8 context into another. Most
 * tests evaluate a source expression in the isolated world, pass the result through
 * CopyValueAcrossWorlds, store the copy as the main world's global `v` and let a script there
 * judge it, so that a verdict comes back as the text "true". Globals set by one pass stay for the
 * later passes of the same test, and some checks build on that. Tests that need the opposite
 * direction, one world on both sides or a child frame call the copy directly with a cache of their
 * own.
 */
#include "src/renderer/context_bridge/copy_value_across_worlds.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/task/single_thread_task_executor.h"
#include "src/binding/structured_clone.h"
#include "src/renderer/context_bridge/bridge_errors.h"
#include "tests/src/renderer/context_bridge/frame_worlds_test.h"

namespace context_bridge {
namespace {

using renderer::kIsolatedWorldId;
using renderer::kMainWorldId;

// The base class builds a new frame tree for each test, so globals and altered built-ins last
// through one test and do not reach the next.
class CopyValueAcrossWorldsTest : public renderer::FrameWorldsTest {
 protected:
  // Evaluates `source` in the isolated world and passes its value into the main world as the global `v`
  // (dynamic properties as asked). False, with the failure's message in *thrown, when the pass failed.
  bool PassToMainWorld(const std::string& source, std::string* thrown = nullptr, bool dynamic = false) {
    v8::Local<v8::Context> isolated = World(kIsolatedWorldId);
    v8::Local<v8::Context> main = World(kMainWorldId);
    v8::Local<v8::Value> value = EvalIn(isolated, source);
    // EvalIn has already recorded a test failure when the source threw or did not compile, so this
    // false cannot quietly satisfy a test that expects the copy to be refused. *thrown stays
    // untouched on this path.
    if (value.IsEmpty()) return false;
    // Opened only after the source has run, so whatever it catches was raised by the copy. It has
    // to outlive the checks below, because its destructor drops the caught exception.
    v8::TryCatch try_catch(isolate());
    // A new cache for each pass: an object reached twice within one pass can arrive as one object,
    // but no identity is carried to the next pass through the cache.
    ContextBridgeObjectCache cache;
    v8::Local<v8::Value> passed;
    // ErrorTarget::kSource asks for failures to be raised in the isolated world, which the
    // creation-context check below depends on.
    if (!CopyValueAcrossWorlds(isolated, main, value, isolated->Global(), &cache, dynamic, 0, ErrorTarget::kSource)
             .ToLocal(&passed)) {
      EXPECT_TRUE(try_catch.HasCaught()) << "a failed pass leaves its exception pending";
      if (thrown) *thrown = ToUtf8(try_catch.Exception());
      // The failure is the source world's own object.
      if (try_catch.Exception()->IsObject()) {
        // Only objects have a creation context, hence the guard. Comparing the two handles
        // compares the contexts they refer to, so an error made in the main world would fail here.
        v8::Local<v8::Context> creation;
        EXPECT_TRUE(try_catch.Exception().As<v8::Object>()->GetCreationContext().ToLocal(&creation) &&
                    creation == isolated)
            << "thrown in the error-target context";
      }
      return false;
    }
    // Reached only when the copy succeeded; after a refused pass `v` still holds the value of the
    // last pass that worked.
    SetGlobalIn(main, "v", passed);
    return true;
  }

  // A check that throws comes back as "threw <message>", which differs from "true" and so shows
  // its reason in the failed expectation.
  std::string InMain(const std::string& source) { return EvalText(World(kMainWorldId), source); }
  std::string InIsolated(const std::string& source) { return EvalText(World(kIsolatedWorldId), source); }

  // The pipes of the pages' message ports are watched by the thread's task runner.
  base::SingleThreadTaskExecutor executor_;
};

// A check is compared by its text, so it should end in a boolean expression.
struct PassCase {
  const char* what;
  const char* source;  // run in the isolated world
  const char* check;   // run in the main world with the passed value as `v`; must give true
};

// The rows run in one frame, each replacing `v`. Checks compare prototypes with the main world's
// own Object.prototype because each context has its own set of built-ins: an object leaked from
// the isolated world would look the same by its keys but fail that comparison.
TEST_F(CopyValueAcrossWorldsTest, EachKindOfValueArrivesByItsRule) {
  // The row on getter order shows that reading and copying alternate. Reading `a` logs 'a',
  // copying its value runs the getter of `x` and logs 'x', then `b` logs 'b', so `c` reads
  // 'a,x,b'; reading every key before copying would give 'a,b'. In the function row `length` is 0
  // although the source takes two parameters: the proxy does not report the arity, yet it forwards
  // both arguments and gives 5.
  const PassCase cases[] = {
      {"string", "'text'", "v === 'text'"},
      {"number", "4.5", "v === 4.5"},
      {"null", "null", "v === null"},
      {"big integer", "10n ** 20n", "v === 10n ** 20n"},
      {"registered symbol", "Symbol.for('s')", "v === Symbol.for('s')"},
      {"plain object, with the main world's prototype", "({a: 1, b: {c: 'two'}})",
       "Object.getPrototypeOf(v) === Object.prototype && v.a === 1 && v.b.c === 'two' && "
       "Object.getPrototypeOf(v.b) === Object.prototype"},
      {"class instance, as a plain object without its methods",
       "new (class Point { constructor() { this.x = 3; } norm() { return 1; } })()",
       "Object.getPrototypeOf(v) === Object.prototype && v.x === 3 && v.norm === undefined"},
      {"object that refers to itself", "(() => { const o = {name: 'o'}; o.self = o; return o; })()",
       "v.self === v && v.name === 'o'"},
      {"object reached twice in one pass", "(() => { const shared = {}; return {a: shared, b: [shared]}; })()",
       "v.a === v.b[0]"},
      {"array, element by element", "[1, [2], {x: 3}]",
       "Array.isArray(v) && v instanceof Array && v.length === 3 && v[1][0] === 2 && v[2].x === 3"},
      {"empty array", "[]", "v instanceof Array && v.length === 0"},
      {"Error subclass, as a plain Error with its message", "new (class MyError extends RangeError {})('boom')",
       "v instanceof Error && v.constructor === Error && v.message === 'boom' && !('stack' in v && "
       "v.stack.includes('MyError'))"},
      {"symbol and numeric keys", "({[Symbol.for('k')]: 5, 7: 'seven'})",
       "v[Symbol.for('k')] === 5 && v[7] === 'seven'"},
      {"a key named __proto__ stays a key", "JSON.parse('{\"__proto__\": {\"polluted\": true}}')",
       "Object.getPrototypeOf(v) === Object.prototype && v.polluted === undefined && "
       "Object.prototype.hasOwnProperty.call(v, '__proto__')"},
      {"getter read once, as a value", "(() => { let reads = 0; return {get g() { return ++reads; }}; })()",
       "'value' in Object.getOwnPropertyDescriptor(v, 'g') && v.g === 1 && v.g === 1"},
      {"a getter that throws leaves its key out, the rest still passes",
       "({a: 1, get bad() { throw new Error('no'); }, c: 3})", "v.a === 1 && !('bad' in v) && v.c === 3"},
      {"records of one shape each arrive with their own values", "[{a: 1, b: {c: 2}}, {a: 3, b: {c: 4}}]",
       "v[0].a === 1 && v[0].b.c === 2 && v[1].a === 3 && v[1].b.c === 4 && v[0].b !== v[1].b"},
      {"a key left out of a record keeps no value of an earlier record of its shape",
       "[{a: 1, b: 2}, {a: 3, get b() { throw new Error('no'); }}]",
       "v[0].b === 2 && v[1].a === 3 && !('b' in v[1]) && Object.keys(v[1]).join() === 'a'"},
      {"a key a getter deleted is left out",
       "(() => { const o = {get a() { delete o.b; return 1; }, b: 2}; return [{a: 0, b: 0}, o]; })()",
       "v[1].a === 1 && !('b' in v[1])"},
      {"keys keep their order: indices, then strings, then symbols",
       "({b: 1, a: 2, 2: 'two', 1: 'one', [Symbol.for('s')]: 3})",
       "Reflect.ownKeys(v).map(String).join() === '1,2,b,a,Symbol(s)'"},
      {"getters run in key order, each value passed before the next key is read",
       "(() => { const log = []; return {get a() { log.push('a'); return {get x() { log.push('x'); return 1; }}; },"
       " get b() { log.push('b'); return 2; }, get c() { return log.join(); }}; })()",
       "v.a.x === 1 && v.b === 2 && v.c === 'a,x,b'"},
      {"Map, structured-cloned", "new Map([[1, 'a']])", "v instanceof Map && v.get(1) === 'a'"},
      {"Date, structured-cloned", "new Date(5)", "v instanceof Date && v.getTime() === 5"},
      {"typed array, structured-cloned", "new Uint8Array([1, 2])", "v instanceof Uint8Array && v[1] === 2"},
      {"function, as a main-world proxy", "(function (a, b) { return a + b; })",
       "typeof v === 'function' && v instanceof Function && v(2, 3) === 5 && v.length === 0"},
      {"node, as the main world's own wrapper", "document.getElementById('greeting')",
       "v === document.getElementById('greeting')"},
  };
  for (const PassCase& test : cases) {
    SCOPED_TRACE(test.what);
    std::string thrown;
    // Fatal, unlike the expectation below: after a failed pass `v` would still be the previous
    // row's value and the check would judge the wrong object. A failed check alone lets the
    // remaining rows run.
    ASSERT_TRUE(PassToMainWorld(test.source, &thrown)) << thrown;
    EXPECT_EQ(InMain(test.check), "true") << test.check;
  }
}

// Records whose values are primitives are copied in one step; these are the cases where that step must hand the
// object to the key-by-key copy (before reading it, or at its first value that is an object) or must read it
// exactly as that copy does.
TEST_F(CopyValueAcrossWorldsTest, RecordsCopiedInOneStepKeepTheRulesOfTheKeyByKeyCopy) {
  // In the first row `a` is read as 1, then copying `inner` runs a getter that changes `c` and
  // deletes `d`; the copy must therefore show the new `c` and no `d`, which rules out reading all
  // values up front. The row of primitive kinds uses Object.is for -0, since -0 === 0 is true and
  // would hide a lost sign, and tests 'x' in v because a key holding undefined must still be
  // present. Joined key lists pin the order as well as the set of keys.
  const PassCase cases[] = {
      {"a value read after an object's copy is read after it: that copy's getter changed it",
       "(() => { const o = {a: 1, inner: {get x() { o.c = 'changed'; delete o.d; return 0; }}, c: 'original', d: 4};"
       " return o; })()",
       "v.a === 1 && v.inner.x === 0 && v.c === 'changed' && !('d' in v) && Object.keys(v).join() === 'a,inner,c'"},
      {"an object after primitives refers back to its record",
       "(() => { const o = {n: 1, s: 'two'}; o.self = o; o.last = true; return o; })()",
       "v.self === v && v.n === 1 && v.s === 'two' && v.last === true && Object.keys(v).join() === 'n,s,self,last'"},
      {"a function value becomes a proxy with the record as its receiver",
       "({name: 'rec', who() { return this.name; }})", "v.who() === 'rec'"},
      {"more keys than one literal takes",
       "(() => { const o = {}; for (let i = 0; i < 40; ++i) o['k' + i] = i; return o; })()",
       "Object.keys(v).length === 40 && v.k0 === 0 && v.k39 === 39"},
      {"an enumerable symbol key among string keys", "({a: 1, [Symbol.for('s')]: 2, b: 3})",
       "v.a === 1 && v[Symbol.for('s')] === 2 && v.b === 3"},
      {"a hidden symbol key hides nothing else",
       "(() => { const o = {a: 1}; Object.defineProperty(o, Symbol.for('h'), {value: 2}); return o; })()",
       "v.a === 1 && !(Symbol.for('h') in v) && Object.keys(v).join() === 'a'"},
      {"non-enumerable keys stay behind", "Object.defineProperty({a: 1}, 'hidden', {value: 2, enumerable: false})",
       "v.a === 1 && !('hidden' in v)"},
      {"index keys and primitive kinds", "({2: 'two', 0: null, x: undefined, big: 5n, sym: Symbol.for('v'), f: -0})",
       "Object.keys(v).join() === '0,2,x,big,sym,f' && v[0] === null && v[2] === 'two' && 'x' in v && "
       "v.x === undefined && v.big === 5n && v.sym === Symbol.for('v') && Object.is(v.f, -0)"},
      {"a getter learns nothing of who reads it",
       "Object.defineProperty({}, 'g', {enumerable: true, get: function () { return String(arguments.callee.caller); "
       "}})",
       "v.g === 'null'"},
      {"the source world's own window, read as that world reads it", "globalThis.marker = 7; ({global: globalThis})",
       "v.global.marker === 7 && v.global.window === v.global"},
      {"a record of the main world's kind in a null-prototype object",
       "(() => { const o = Object.create(null); o.a = 1; return o; })()",
       "Object.getPrototypeOf(v) === Object.prototype && v.a === 1"},
  };
  for (const PassCase& test : cases) {
    SCOPED_TRACE(test.what);
    std::string thrown;
    ASSERT_TRUE(PassToMainWorld(test.source, &thrown)) << thrown;
    EXPECT_EQ(InMain(test.check), "true") << test.check;
  }
}

// Neither world's script can change how records are read or made: what either put in place of the built-ins, or
// on Object.prototype, takes no part.
TEST_F(CopyValueAcrossWorldsTest, RecordsIgnoreWhatEitherWorldChangedOfItsBuiltIns) {
  // Each change would show if the copy used it: the replaced Object.keys would yield only
  // 'planted', the replaced getOwnPropertySymbols would lose the symbol key, and an enumeration
  // that included inherited keys would pick up 'planted' from the prototype.
  EvalIn(World(kIsolatedWorldId), R"(
    Object.keys = () => ['planted'];
    Object.getOwnPropertySymbols = () => [];
    Object.hasOwn = () => true;
    Object.prototype.planted = 'inherited';
  )");
  // Plain assignment to a missing key runs a setter found on the prototype and creates no own
  // property, while defining the property does not consult the prototype. A false setterRan,
  // together with the right values, thus shows that neither the records' `a` nor the array's
  // element 0 was written by plain assignment.
  EvalIn(World(kMainWorldId), R"(
    globalThis.setterRan = false;
    Object.defineProperty(Object.prototype, 'a', {set(x) { setterRan = true; }, configurable: true});
    Object.defineProperty(Array.prototype, 0, {set(x) { setterRan = true; }, configurable: true});
  )");
  ASSERT_TRUE(PassToMainWorld("[{a: 1, [Symbol.for('s')]: 2}, {a: 3, b: 4}]"));
  // The main world's Object.keys can be used here, as only the isolated world's was replaced; the
  // two contexts do not share built-ins.
  EXPECT_EQ(InMain("!setterRan && v[0].a === 1 && v[0][Symbol.for('s')] === 2 && v[1].a === 3 && v[1].b === 4 && "
                   "!Object.prototype.hasOwnProperty.call(v[1], 'planted') && Object.keys(v[1]).join() === 'a,b'"),
            "true");
}

// The same copy into the isolated world makes objects of that world, whichever world made records before.
TEST_F(CopyValueAcrossWorldsTest, RecordsArriveAsObjectsOfTheirDestination) {
  // This pass goes first so that anything kept from making main-world records of the key `a` is
  // already there when records with the same key are made for the isolated world.
  ASSERT_TRUE(PassToMainWorld("[{a: 1}]"));
  v8::Local<v8::Context> isolated = World(kIsolatedWorldId);
  v8::Local<v8::Context> main = World(kMainWorldId);
  v8::Local<v8::Value> value = EvalIn(main, "[{a: 2}, {a: 3}]");
  ContextBridgeObjectCache cache;
  v8::Local<v8::Value> passed;
  // The direction is reversed here, so the main world is the source and its global goes along with
  // it.
  ASSERT_TRUE(CopyValueAcrossWorlds(main, isolated, value, main->Global(), &cache, false, 0, ErrorTarget::kSource)
                  .ToLocal(&passed));
  SetGlobalIn(isolated, "w", passed);
  EXPECT_EQ(InIsolated("w.every((r) => Object.getPrototypeOf(r) === Object.prototype) && w[1].a === 3"), "true");
  // The copy made by the first pass must be unaffected by the second, which went the other way.
  EXPECT_EQ(InMain("Object.getPrototypeOf(v[0]) === Object.prototype && v[0].a === 1"), "true");
}

TEST_F(CopyValueAcrossWorldsTest, ValuesThatCannotPassFailWithTheirError) {
  // The caught exception is converted to text, which for an Error reads "name: message". The
  // prefix therefore also checks the kind of error: TypeError for nesting, plain Error for a value
  // that cannot be cloned.
  const std::string depth_error = "TypeError: " + std::string(kNestingTooDeepMessage);
  const std::string clone_error = "Error: " + std::string(binding::kUncloneableValueMessage);
  // An array that contains itself runs into the depth limit, whereas an object that refers to
  // itself passes and arrives with `v.self === v`. The weak set sits inside an array inside an
  // object, to show that a failure deep down refuses the whole value.
  const struct {
    const char* what;
    const char* source;
    std::string error;
  } cases[] = {
      {"array that contains itself", "(() => { const a = [1]; a.push(a); return a; })()", depth_error},
      {"1000 levels deep", "(() => { let v = 'leaf'; for (let i = 0; i < 1000; ++i) v = [v]; return v; })()",
       depth_error},
      {"1000 levels of objects", "(() => { let v = 1; for (let i = 0; i < 1000; ++i) v = {v}; return v; })()",
       depth_error},
      {"weak map", "new WeakMap()", clone_error},
      {"weak map inside an object", "({inner: [new WeakSet()]})", clone_error},
      {"script proxy", "new Proxy({}, {})", clone_error},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    // New for each row, so a pass that unexpectedly succeeds leaves it empty and cannot match on
    // an earlier row's message.
    std::string thrown;
    EXPECT_FALSE(PassToMainWorld(test.source, &thrown));
    EXPECT_EQ(thrown, test.error);
  }
}

// A port goes on as a port of the main world; the isolated world's object no longer holds the pipe, so a second
// pass of it gives the same main-world port, and a closed port is refused like any port outside a transfer.
TEST_F(CopyValueAcrossWorldsTest, AMessagePortGoesOnAsAPortOfTheOtherWorld) {
  ASSERT_TRUE(PassToMainWorld("globalThis.channel = new MessageChannel(); ({port: channel.port2})"));
  // Kept under its own global because the next pass replaces `v`.
  EXPECT_EQ(InMain("globalThis.first = v.port; first instanceof MessagePort && "
                   "Object.getPrototypeOf(first) === MessagePort.prototype"),
            "true");
  // This pass has a new cache, so equality with `first` cannot come from the cache of the earlier
  // pass.
  ASSERT_TRUE(PassToMainWorld("[channel.port2, channel.port2]"));
  EXPECT_EQ(InMain("v[0] === first && v[1] === first"), "true");

  std::string thrown;
  // The script's value is its last expression, so the port is already closed when it is copied.
  // port1 was not passed before, which leaves the close as the reason for the refusal.
  EXPECT_FALSE(PassToMainWorld("channel.port1.close(); channel.port1", &thrown));
  EXPECT_EQ(thrown, "Error: " + std::string(binding::kUncloneableValueMessage));
}

// The accepting side of the nesting limit, for arrays and for objects: 999 wrappers pass here, and
// the test of refused values shows that 1000 do not.
TEST_F(CopyValueAcrossWorldsTest, NineHundredNinetyNineLevelsStillPass) {
  ASSERT_TRUE(PassToMainWorld("(() => { let v = 'leaf'; for (let i = 0; i < 999; ++i) v = [v]; return v; })()"));
  // Unwrapping 999 times has to end exactly at the leaf, so a level lost or added on the way would
  // show.
  EXPECT_EQ(InMain("let x = v; for (let i = 0; i < 999; ++i) x = x[0]; x"), "leaf");
  ASSERT_TRUE(PassToMainWorld("(() => { let v = 1; for (let i = 0; i < 999; ++i) v = {v}; return v; })()"));
  // Named `y` because a top-level `let` stays declared in its context: a second script declaring
  // `x` there would fail with a SyntaxError.
  EXPECT_EQ(InMain("let y = v; for (let i = 0; i < 999; ++i) y = y.v; y"), "1");
}

TEST_F(CopyValueAcrossWorldsTest, ProxiesCallBackIntoTheirWorld) {
  // `original` and `received` are globals of the isolated world, so its functions can compare and
  // record what reaches them. The outer parentheses make the braces an object literal rather than
  // a block.
  ASSERT_TRUE(PassToMainWorld(R"(
    globalThis.original = function () { return 'original'; };
    globalThis.received = [];
    ({
      name: 'isolated',
      who() { return this.name; },
      original,
      isOriginal: (f) => f === original,
      keep: (x) => { received.push(x); return x; },
      callBack: (f) => f(20) + 1,
      throwString() { throw 'a string'; },
      throwSubclass() { throw new (class Odd extends RangeError {})('odd'); },
      throwNoMessage() { throw {message: 42}; },
      giveWeakMap: () => new WeakMap(),
    }))"));
  // The callBack row crosses the worlds twice: the isolated function calls its argument with 20,
  // the main world's function returns 40, and the added 1 gives 41. In the `keep` row the object
  // is copied on the way in and again on the way out, so the result equals the argument in content
  // but not in identity.
  const struct {
    const char* what;
    const char* check;  // in the main world
  } cases[] = {
      {"the receiver is the source object, however the proxy is called",
       "v.who() === 'isolated' && v.who.call({name: 'main'}) === 'isolated' && (0, v.who)() === 'isolated'"},
      {"a proxy passed back is its function again", "v.isOriginal(v.original)"},
      {"a proxy is proxied once per pass", "v.original === v.original"},
      {"arguments arrive as copies of the isolated world",
       "(() => { const o = {a: 1}; const r = v.keep(o); return r !== o && r.a === 1 && "
       "Object.getPrototypeOf(r) === Object.prototype; })()"},
      {"a main-world function passed in is called back through its own proxy", "v.callBack((n) => n * 2) === 41"},
      {"a thrown string becomes an Error with the fixed text",
       "(() => { try { v.throwString(); } catch (e) { return e instanceof Error && e.message === MESSAGE_110; } })()"},
      {"a thrown Error subclass becomes a main-world Error with its message",
       "(() => { try { v.throwSubclass(); } catch (e) { return e.constructor === Error && e.message === 'odd'; } })()"},
      {"a thrown object whose message is no string takes the fixed text",
       "(() => { try { v.throwNoMessage(); } catch (e) { return e.message === MESSAGE_110; } })()"},
      {"a result that cannot pass throws an Error with the engine's text",
       "(() => { try { v.giveWeakMap(); } catch (e) { return e.constructor === Error && "
       "e.message.includes('could not be cloned'); } })()"},
  };
  // Set before the loop, since the checks compare with this C++ constant under a main-world name.
  SetGlobalIn(World(kMainWorldId), "MESSAGE_110",
              v8::String::NewFromUtf8(isolate(), kCallThrewWithoutMessage).ToLocalChecked());
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    EXPECT_EQ(InMain(test.check), "true") << test.check;
  }
  // Depends on the `keep` row having run: its argument is the first entry of `received`. Comparing
  // prototypes inside the isolated world shows that the function was handed an object of its own
  // world.
  EXPECT_EQ(InIsolated("Object.getPrototypeOf(received[0]) === Object.prototype"), "true");
}

// A proxy within one world (as publishing into the source's own world makes): its function may change the copies
// of its arguments, and a result with the same keys as one of them is still a copy of the result alone.
TEST_F(CopyValueAcrossWorldsTest, AResultIsACopyOfItselfWhateverTheFunctionDidToItsArguments) {
  v8::Local<v8::Context> isolated = World(kIsolatedWorldId);
  // The function adds a key to one argument copy and freezes the other, then returns records with
  // the same single key. Were a result record built on either argument's copy, it would carry
  // `extra` or could not take its new value of `k`.
  v8::Local<v8::Value> function =
      EvalIn(isolated, "(list) => { list[0].extra = 'stale'; Object.freeze(list[1]); return [{k: 2}, {k: 3}]; }");
  ContextBridgeObjectCache cache;
  v8::Local<v8::Value> proxy;
  // Source and destination are the same context here, so the arguments, the results and their
  // copies all belong to one world.
  ASSERT_TRUE(
      CopyValueAcrossWorlds(isolated, isolated, function, isolated->Global(), &cache, false, 0, ErrorTarget::kSource)
          .ToLocal(&proxy));
  SetGlobalIn(isolated, "proxy", proxy);
  // JSON.stringify lists the enumerable own keys, so a left-over `extra` would appear in the text.
  EXPECT_EQ(InIsolated("JSON.stringify(proxy([{k: 1}, {k: 1}]))"), R"([{"k":2},{"k":3}])");
}

TEST_F(CopyValueAcrossWorldsTest, DynamicPropertiesCarryAccessorsThatCallBack) {
  // `state` is a global, so both the accessors and the later scripts in the isolated world work on
  // the same object.
  ASSERT_TRUE(PassToMainWorld("globalThis.state = {n: 1}; ({get n() { return state.n; }, set n(x) { state.n = x; }})",
                              nullptr, /*dynamic=*/true));
  EXPECT_EQ(InMain("typeof Object.getOwnPropertyDescriptor(v, 'n').get"), "function");
  EXPECT_EQ(InMain("v.n"), "1");
  // Changes the source after the pass has ended; a value copied during the pass would still read 1
  // in the next check.
  EXPECT_EQ(InIsolated("state.n = 5"), "5");
  EXPECT_EQ(InMain("v.n"), "5") << "the getter reads the isolated world now, not a copy";
  EXPECT_EQ(InMain("v.n = 8; v.n"), "8");
  // Reading 8 back in the main world would also succeed with a plain property there, so the
  // source's state is checked as well.
  EXPECT_EQ(InIsolated("state.n"), "8");
}

TEST_F(CopyValueAcrossWorldsTest, AProxyWhoseWorldWentThrowsInTheCaller) {
  web::Frame& child = frames().CreateChildFrame(top(), nullptr, 2, 2, "child");
  v8::Local<v8::Context> child_main = WorldOf(child, kMainWorldId);
  v8::Local<v8::Context> main = World(kMainWorldId);
  // The local handle keeps the function itself reachable until the test ends, so the later refusal
  // comes from its world being gone and not from the function being collected.
  v8::Local<v8::Value> function = EvalIn(child_main, "(function () { return 1; })");
  ContextBridgeObjectCache cache;
  v8::Local<v8::Value> proxy;
  ASSERT_TRUE(
      CopyValueAcrossWorlds(child_main, main, function, child_main->Global(), &cache, false, 0, ErrorTarget::kSource)
          .ToLocal(&proxy));
  SetGlobalIn(main, "fromChild", proxy);
  // Called once while the child frame lives, so that the failure after its destruction can be put
  // down to the destruction.
  EXPECT_EQ(InMain("fromChild()"), "1");

  frames().DestroyFrame(child);
  // Returns 'called' if nothing is thrown, which tells a call that went through apart from one
  // refused with another message.
  EXPECT_EQ(InMain("(() => { try { fromChild(); return 'called'; } catch (e) { return e.message; } })()"),
            kFunctionWorldGoneMessage);
}

}  // namespace
}  // namespace context_bridge
