/*
 * Emits events from native code on a wrapped emitter and checks what listeners receive, what comes
 * back and when queued work runs. The main fixture registers the emitter module and hands it the
 * prototype of Node's EventEmitter before it creates a wrapper, since the wrapper inherits from
 * whatever was registered. Listeners append to the script array log, which the tests read next to
 * the value the native call returned.
 */
#include "src/binding/event_emission.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "src/binding/event_emitter_module.h"
#include "src/binding/event_emitter_template.h"
#include "src/binding/event_object.h"
#include "tests/support/binding_test_fixture.h"

namespace binding {
namespace {

// An emitter class as the runtime's script-facing classes are: its wrapper inherits the registered
// event-emitter prototype.
class TestEmitter : public gin::Wrappable<TestEmitter> {
 public:
  // The address of this object is what identifies the class when a wrapper is unwrapped.
  static inline gin::WrapperInfo kWrapperInfo;

  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override {
    return GetEmitterClassTemplateBuilder(isolate, &kWrapperInfo, GetTypeName());
  }
  const char* GetTypeName() override { return "TestEmitter"; }
};

class EventEmissionTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    // A fatal assertion in the base SetUp returns from that function alone, so the failure has to
    // be checked before env() is used.
    if (HasFatalFailure()) return;
    RegisterEventEmitterModule(env());
    Run("process._linkedBinding('kestrane_event_emitter')"
        "    .setEventEmitterPrototype(require('events').EventEmitter.prototype);"
        "globalThis.log = [];");
    // Belongs to its wrapper, which the global keeps alive until the isolate goes.
    emitter_ = new TestEmitter();
    v8::Local<v8::Object> wrapper;
    ASSERT_TRUE(emitter_->GetWrapper(isolate()).ToLocal(&wrapper));
    SetGlobal("emitter", wrapper);
  }

  TestEmitter* emitter() const { return emitter_; }
  // After the first call GetWrapper returns the existing wrapper, so this is the same object that
  // script knows as emitter.
  v8::Local<v8::Object> wrapper() { return emitter_->GetWrapper(isolate()).ToLocalChecked(); }

 private:
  TestEmitter* emitter_ = nullptr;
};

TEST_F(EventEmissionTest, EmitterWrapperInheritsTheRegisteredPrototype) {
  EXPECT_TRUE(RunToBool("emitter instanceof require('events').EventEmitter"));
  EXPECT_TRUE(GetEventEmitterPrototype(isolate())->StrictEquals(
      Run("require('events').EventEmitter.prototype").ToLocalChecked()));
}

TEST_F(EventEmissionTest, ListenersGetTheEventObjectAndTheValuesInOrder) {
  Run(R"(emitter.on('ping', (event, ...values) => {
           log.push(typeof event, typeof event.preventDefault, event.defaultPrevented,
                    JSON.stringify(values));
         });)");
  // False means that no listener prevented the default. The event object is put in front of the
  // values, so the rest parameter collects just the five given here, with the UTF-16 text arriving
  // as ü.
  EXPECT_FALSE(EmitPreventableEvent(isolate(), emitter(), "ping", 42, std::string("text"), true,
                                    std::u16string(u"\u00fc"), Run("[1, {a: 2}]").ToLocalChecked()));
  EXPECT_EQ(RunToString("log.join('|')"), R"(object|function|false|[42,"text",true,"ü",[1,{"a":2}]])");
}

TEST_F(EventEmissionTest, EmitEventReturnsWhatEmitReturned) {
  // EmitEvent adds no event object of its own: without extra values the listener is called with
  // zero arguments.
  Run("emitter.on('bare', (...args) => log.push(args.length));");
  v8::Local<v8::Value> heard = EmitEvent(isolate(), wrapper(), "bare");
  // Node's emit returns whether the event had listeners, hence true for 'bare' and false here.
  v8::Local<v8::Value> unheard = EmitEvent(isolate(), wrapper(), "nobody-listens", 1);
  EXPECT_TRUE(heard->IsTrue());
  EXPECT_TRUE(unheard->IsFalse());
  EXPECT_EQ(RunToString("log.join()"), "0");
}

TEST_F(EventEmissionTest, ListenerThatPreventsTheDefaultIsReadBack) {
  // The second preventDefault call changes nothing: the flag is set once and stays set.
  Run(R"(emitter.on('close', event => {
           event.preventDefault();
           event.preventDefault();
           log.push(event.defaultPrevented);
         });)");
  EXPECT_TRUE(EmitPreventableEvent(isolate(), emitter(), "close"));
  EXPECT_EQ(RunToString("log.join()"), "true");
}

TEST_F(EventEmissionTest, ThrowingListenerGivesFalseAndKeepsTheFlag) {
  // The script runtime treats an exception escaping a callback as uncaught; without a handler it would end
  // the process.
  Run(R"(globalThis.uncaught = [];
         process.on('uncaughtException', error => uncaught.push(error.message));
         emitter.on('close', event => event.preventDefault());
         emitter.on('close', () => { throw new Error('listener failed'); });
         emitter.on('close', () => log.push('after the throw'));)");
  // Created here rather than inside EmitPreventableEvent, so that the test still holds the event
  // after the emission has failed and can read its flag.
  gin::Handle<EventObject> event = EventObject::Create(isolate());
  ASSERT_FALSE(event.IsEmpty());
  v8::Local<v8::Value> result = EmitEvent(isolate(), wrapper(), "close", event.ToV8());
  EXPECT_TRUE(result->IsFalse());
  EXPECT_TRUE(event->IsDefaultPrevented());
  EXPECT_EQ(RunToString("uncaught.join()"), "listener failed");
  // Listeners run in order and the exception leaves emit at the second one, so the third never
  // logs.
  EXPECT_EQ(RunToString("log.join()"), "");

  // The answer comes from the event's flag, not from emit's result: the first listener set it
  // before the second threw, so this is true where EmitEvent gave false.
  EXPECT_TRUE(EmitPreventableEvent(isolate(), emitter(), "close"));
}

TEST_F(EventEmissionTest, WorkQueuedByListenersRunsWhenTheEmissionEnds) {
  Run(R"(emitter.on('ready', () => {
           Promise.resolve().then(() => log.push('microtask'));
           process.nextTick(() => log.push('tick'));
           log.push('listener');
         });)");
  // Nothing else is pumped before the log is read, so both queues must have drained by the time
  // this returns. Node empties the nextTick queue before promise microtasks, although the promise
  // was queued first.
  EmitPreventableEvent(isolate(), emitter(), "ready");
  EXPECT_EQ(RunToString("log.join()"), "listener,tick,microtask");
}

TEST_F(EventEmissionTest, NothingIsCalledWithoutAScriptRuntimeEnvironment) {
  // The method returns a text, so a real call cannot be mistaken for the false that a refused one
  // gives.
  Run("globalThis.target = {emit() { log.push('called'); return 'result'; }};");
  v8::Local<v8::Object> node_object = Run("target").ToLocalChecked().As<v8::Object>();
  v8::Local<v8::Context> bare = v8::Context::New(isolate());
  v8::Local<v8::Object> bare_object;
  {
    v8::Context::Scope scope(bare);
    // Created inside the bare context, so that is its creation context, while its emit function
    // comes from the Node context. Only the receiver is then out of place in the later call.
    bare_object = v8::Object::New(isolate());
    ASSERT_TRUE(bare_object
                    ->Set(bare, gin::StringToV8(isolate(), "emit"),
                          node_object->Get(context(), gin::StringToV8(isolate(), "emit")).ToLocalChecked())
                    .FromMaybe(false));
    // The current context has no environment.
    EXPECT_TRUE(CallMethodWithArgs(isolate(), node_object, kEmitMethodName, nullptr, 0)->IsFalse());
    EXPECT_TRUE(EmitEvent(isolate(), node_object, "x")->IsFalse());
  }
  // The receiver was made where there is none.
  EXPECT_TRUE(CallMethodWithArgs(isolate(), bare_object, kEmitMethodName, nullptr, 0)->IsFalse());
  // The refused calls came back as a plain false, not as an empty handle, and never reached the
  // method.
  EXPECT_EQ(RunToString("log.join()"), "");
  // The same call where the runtime can take it.
  EXPECT_EQ(ToUtf8(CallMethodWithArgs(isolate(), node_object, kEmitMethodName, nullptr, 0)), "result");
}

TEST_F(EventEmissionTest, EventMembersRefuseAnotherReceiverAndTheFlagIsReadOnly) {
  gin::Handle<EventObject> event = EventObject::Create(isolate());
  ASSERT_FALSE(event.IsEmpty());
  SetGlobal("event", event.ToV8());
  EXPECT_EQ(RunExpectingException("event.preventDefault.call({})"),
            "TypeError: Illegal invocation: the receiver is not a Event");
  // The emitter is a genuine wrapper, but of another class, so being wrapped is not enough to pass
  // the receiver check. The getter is found on the event itself, not on its prototype.
  EXPECT_EQ(RunExpectingException("Object.getOwnPropertyDescriptor(event, 'defaultPrevented').get.call(emitter)"),
            "TypeError: Illegal invocation: the receiver is not a Event");
  // In sloppy mode the assignment is ignored without an exception, and the flag still reads false.
  EXPECT_FALSE(RunToBool("event.defaultPrevented = true; event.defaultPrevented"));
  EXPECT_FALSE(event->IsDefaultPrevented());
}

TEST_F(EventEmissionTest, PrototypeExportWorksOnce) {
  v8::Local<v8::Value> registered = Run("require('events').EventEmitter.prototype").ToLocalChecked();
  // SetUp has already used the single call. The argument is a valid object, so the refusal comes
  // from the spent export and the first registration stays in place.
  EXPECT_EQ(RunExpectingException("process._linkedBinding('kestrane_event_emitter').setEventEmitterPrototype({})"),
            "Error: One-time function was called more than once");
  EXPECT_TRUE(GetEventEmitterPrototype(isolate())->StrictEquals(registered));
}

using EventEmitterModuleTest = testing_support::BindingTest;

// The export is spent by its first call, whatever that call was given.
TEST_F(EventEmitterModuleTest, NonObjectPrototypeThrowsTheArgumentError) {
  // This fixture is the plain BindingTest, so the export has not been called yet.
  RegisterEventEmitterModule(env());
  Run("globalThis.set = process._linkedBinding('kestrane_event_emitter').setEventEmitterPrototype;");
  // Only the start of the message is compared. The failed call still counts, so the valid object
  // passed next is refused.
  EXPECT_THAT(RunExpectingException("set(42)"), testing::StartsWith("TypeError: Argument at index"));
  EXPECT_EQ(RunExpectingException("set({})"), "Error: One-time function was called more than once");
}

}  // namespace
}  // namespace binding
