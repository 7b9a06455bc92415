/*
 * Scripts call destroy and isDestroyed on wrapped native objects, and the tests count native
 * deletions to see what the calls really did. Meter deletions are counted in a log and Gadget
 * deletions in a local counter, so the script's view and the native side can be compared. The same
 * two methods are then given receivers that are not live Meter wrappers, attached to a second
 * class, and used in a second isolate.
 */
#include "src/binding/destroyable.h"

#include <gtest/gtest.h>

#include "engine/gin/wrappable.h"
#include "tests/src/binding/test_gadget.h"
#include "tests/src/binding/test_meter.h"
#include "tests/support/binding_test_fixture.h"

namespace binding {
namespace {

class DestroyableTest : public MeterTest {};

TEST_F(DestroyableTest, DestroyDeletesOnceAndLaterCallsSeeADestroyedObject) {
  Run("const m = new Meter();");
  EXPECT_FALSE(RunToBool("m.isDestroyed()"));
  Run("m.destroy()");
  // The object is deleted inside the destroy call itself: the count is already 1 although no
  // collection has been forced.
  EXPECT_EQ(log.destroyed, 1);
  EXPECT_TRUE(RunToBool("m.isDestroyed()"));
  Run("m.destroy()");
  EXPECT_EQ(log.destroyed, 1);
  EXPECT_EQ(RunExpectingException("m.add(1, 'a')"), "Error: Object has been destroyed");
  // The wrapper owns nothing any more: collecting it deletes nothing.
  Run("delete globalThis.m");
  CollectAllGarbage();
  EXPECT_EQ(log.destroyed, 1);
}

// A script can hand destroy any receiver; only our own wrappers are ever deleted.
TEST_F(DestroyableTest, DestroyLeavesForeignReceiversAlone) {
  int gadget_deletions = 0;
  auto* gadget = new Gadget(&gadget_deletions);
  v8::Local<v8::Object> gadget_wrapper = gadget->GetWrapper(isolate()).ToLocalChecked();
  SetGlobal("gadget", gadget_wrapper);
  // One internal field with an aligned pointer in it makes this object look like a wrapper from
  // outside. The pointer to datum must come back unchanged.
  v8::Local<v8::ObjectTemplate> one_field = v8::ObjectTemplate::New(isolate());
  one_field->SetInternalFieldCount(1);
  v8::Local<v8::Object> foreign = one_field->NewInstance(context()).ToLocalChecked();
  int datum = 0;
  foreign->SetAlignedPointerInInternalField(0, &datum);
  SetGlobal("foreign", foreign);

  Run(R"(
    const destroy = Meter.prototype.destroy;
    destroy.call(gadget);
    destroy.call(foreign);
    destroy.call({});
    destroy.call(Object.create(Meter.prototype));
    destroy.call(5);
    destroy();
    // A Node object with internal fields of its own; it must still work afterwards.
    const gzip = require('zlib').createGzip();
    destroy.call(gzip._handle);
    gzip._handle.close();
  )");
  EXPECT_EQ(gadget_deletions, 0);
  // A zero deletion count would not show that the wrapper is still linked to its object, so the
  // pointer is read back too.
  EXPECT_EQ(gin::UnwrapWrappable(gadget_wrapper, &Gadget::kWrapperInfo), gadget);
  EXPECT_EQ(foreign->GetAlignedPointerFromInternalField(0), &datum);
  EXPECT_EQ(log.destroyed, 0);
}

TEST_F(DestroyableTest, MethodsAreSharedByEveryClassOfTheIsolate) {
  v8::Local<v8::FunctionTemplate> other_class = v8::FunctionTemplate::New(isolate());
  Destroyable::MakeDestroyable(isolate(), other_class);
  SetGlobal("Other", other_class->GetFunction(context()).ToLocalChecked());
  EXPECT_TRUE(
      RunToBool("Other.prototype.destroy === Meter.prototype.destroy && "
                "Other.prototype.isDestroyed === Meter.prototype.isDestroyed"));
}

TEST_F(DestroyableTest, EachIsolateHasItsOwnMethods) {
  Run("new Meter().destroy()");
  {
    testing_support::SecondEnvironment second;
    // Declared after the second environment, so it goes first; the script therefore has to destroy
    // its Meter while this log still exists.
    MeterLog second_log;
    v8::Local<v8::Function> meter = Meter::GetConstructor(second.isolate(), &second_log);
    ASSERT_TRUE(second.context()
                    ->Global()
                    ->Set(second.context(), gin::StringToV8(second.isolate(), "Meter"), meter)
                    .FromMaybe(false));
    EXPECT_EQ(second.RunToString("const m = new Meter(); m.destroy(); m.isDestroyed()"), "true");
    EXPECT_EQ(second_log.destroyed, 1);
  }
  EXPECT_TRUE(RunToBool("const m = new Meter(); m.destroy(); m.isDestroyed()"));
  // One deletion from the first line and one from the last script; the second isolate's is counted
  // in second_log.
  EXPECT_EQ(log.destroyed, 2);
}

}  // namespace
}  // namespace binding
