/*
 * Checks the push notifications module as script sees it: one emitter object, shared by each
 * initialisation of the module. Initialize runs the module's initialiser on a new exports object
 * and publishes that object as a global, and short script expressions then compare the results.
 */
#include "src/browser/system/api/push_notifications.h"

#include <gtest/gtest.h>

#include "src/binding/event_emitter_template.h"
#include "tests/support/binding_test_fixture.h"

namespace api {
namespace {

class PushNotificationsTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    if (HasFatalFailure()) return;
    // Has to come before the first Initialize, because the exported object is checked to be an
    // instance of this same EventEmitter.
    binding::SetEventEmitterPrototype(
        isolate(), Run("require('events').EventEmitter.prototype").ToLocalChecked().As<v8::Object>());
  }

  // A fresh exports object given to the module's initialiser, as a global of that name.
  void Initialize(const char* global_name) {
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InitializePushNotificationsModule(exports, v8::Undefined(isolate()), context(), nullptr);
    SetGlobal(global_name, exports);
  }

  bool RunBoolean(const char* source) { return Run(source).ToLocalChecked()->IsTrue(); }
};

TEST_F(PushNotificationsTest, EveryInitialisationExportsTheSameEmitter) {
  Initialize("first");
  // A second exports object, so that equal emitters below mean a shared instance and not a shared
  // exports object.
  Initialize("second");
  EXPECT_TRUE(RunBoolean("Object.keys(first).join() === 'pushNotifications'"));
  EXPECT_TRUE(RunBoolean("first.pushNotifications === second.pushNotifications"));
  EXPECT_TRUE(RunBoolean("first.pushNotifications instanceof require('events').EventEmitter"));
  EXPECT_TRUE(RunBoolean("first.pushNotifications.constructor.name === 'PushNotifications'"));
  // Nothing but the emitter's members: the class adds none.
  EXPECT_TRUE(RunBoolean(
      "Object.getOwnPropertyNames(Object.getPrototypeOf(first.pushNotifications)).join() === 'constructor'"));
  // The braces form a block whose last expression is the script's result. One emit raises n from 0
  // to 1, which shows that listeners work on the native object.
  EXPECT_TRUE(
      RunBoolean("{ const o = first.pushNotifications; let n = 0; o.on('x', () => n++); "
                 "o.emit('x'); n === 1 && o.listenerCount('x') === 1 }"));
}

}  // namespace
}  // namespace api
