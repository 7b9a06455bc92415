#include "src/binding/script_wrapper_base.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/src/binding/test_gadget.h"
#include "tests/src/binding/test_meter.h"
#include "tests/support/binding_test_fixture.h"

namespace binding {
namespace {

// Bound from native code to an object the test makes, so that the test controls the wrapper's members.
class Plain : public ScriptWrapperBase {
 public:
  explicit Plain(int* deletions) : deletions_(deletions) {}
  ~Plain() override { ++*deletions_; }

  using ScriptWrapperBase::DetachWrapper;

 private:
  int* deletions_;
};

class ScriptWrapperBaseTest : public MeterTest {
 protected:
  void SetUp() override {
    MeterTest::SetUp();
    if (HasFatalFailure()) return;
    one_field_template_.Reset(isolate(), v8::ObjectTemplate::New(isolate()));
    OneFieldTemplate()->SetInternalFieldCount(ScriptWrapperBase::kInternalFieldCount);
  }

  void TearDown() override {
    one_field_template_.Reset();
    BindingTest::TearDown();
  }

  v8::Local<v8::ObjectTemplate> OneFieldTemplate() { return one_field_template_.Get(isolate()); }
  v8::Local<v8::Object> NewOneFieldObject() { return OneFieldTemplate()->NewInstance(context()).ToLocalChecked(); }

  int plain_deletions = 0;
  v8::Global<v8::ObjectTemplate> one_field_template_;
};

TEST_F(ScriptWrapperBaseTest, NativeObjectIsDeletedOnceAfterItsWrapperIsCollected) {
  Run("(() => { const m = new Meter(); m.add(1, 'a'); })()");
  ASSERT_EQ(log.constructed, 1);
  CollectAllGarbage();
  EXPECT_EQ(log.destroyed, 1);
  CollectAllGarbage();
  EXPECT_EQ(log.destroyed, 1);
}

TEST_F(ScriptWrapperBaseTest, ObjectsStillWrappedAreDeletedWhenTheIsolateIsTornDown) {
  Run("globalThis.kept = new Meter(); new Meter();");
  isolate_data()->NotifyIsolateWillBeDisposed();
  EXPECT_EQ(log.destroyed, 2);
}

TEST_F(ScriptWrapperBaseTest, DeletingTheNativeObjectFirstLeavesADestroyedWrapper) {
  auto* plain = new Plain(&plain_deletions);
  v8::Local<v8::Object> wrapper = NewOneFieldObject();
  plain->AttachWrapper(isolate(), wrapper);
  EXPECT_TRUE(plain->GetWrapper()->StrictEquals(wrapper));
  EXPECT_FALSE(IsWrappedObjectDestroyed(wrapper));
  EXPECT_EQ(UnwrapTrackableObject(isolate(), wrapper), plain);

  delete plain;
  EXPECT_TRUE(IsWrappedObjectDestroyed(wrapper));
  EXPECT_EQ(UnwrapTrackableObject(isolate(), wrapper), nullptr);
  // The wrapper no longer owns anything: collecting it deletes nothing more.
  CollectAllGarbage();
  EXPECT_EQ(plain_deletions, 1);
}

// A window that has closed lets its wrapper go before it is deleted: the wrapper reads as destroyed at once,
// and neither its collection nor the isolate's end deletes the object, whose owner does.
TEST_F(ScriptWrapperBaseTest, ADetachedWrapperReadsAsDestroyedAndNoLongerOwnsTheObject) {
  auto* plain = new Plain(&plain_deletions);
  {
    v8::HandleScope scope(isolate());
    v8::Local<v8::Object> wrapper = NewOneFieldObject();
    plain->AttachWrapper(isolate(), wrapper);
    plain->DetachWrapper();
    EXPECT_TRUE(IsWrappedObjectDestroyed(wrapper));
    EXPECT_TRUE(plain->GetWrapper().IsEmpty());
  }
  CollectAllGarbage();
  isolate_data()->NotifyIsolateWillBeDisposed();
  EXPECT_EQ(plain_deletions, 0);
  delete plain;
  EXPECT_EQ(plain_deletions, 1);
}

// Only an own "_init" that is a function is called, with the wrapper as `this`; what it throws is dropped.
TEST_F(ScriptWrapperBaseTest, CallsOnlyAnOwnInitFunction) {
  struct Case {
    const char* setup;  // run with `w` as the unbound wrapper
    int expected_calls;
  } cases[] = {
      {"w._init = function () { ++this.calls; }", 1},
      {"Object.setPrototypeOf(w, { _init() { ++this.calls; } })", 0},
      {"w._init = 5", 0},
      {"Object.defineProperty(w, '_init', { get() { ++this.calls; return () => {}; } })", 1},
      {"w._init = function () { ++this.calls; throw new Error('ignored'); }", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setup);
    v8::HandleScope scope(isolate());
    v8::Local<v8::Object> wrapper = NewOneFieldObject();
    SetGlobal("w", wrapper);
    Run(std::string("w.calls = 0; ") + c.setup);
    v8::TryCatch try_catch(isolate());
    (new Plain(&plain_deletions))->AttachWrapper(isolate(), wrapper);
    EXPECT_FALSE(try_catch.HasCaught());
    EXPECT_EQ(RunToNumber("w.calls"), c.expected_calls);
  }
}

TEST_F(ScriptWrapperBaseTest, UnwrapTrackableObjectYieldsOnlyLiveOwnWrappers) {
  int gadget_deletions = 0;
  SetGlobal("gadget", (new Gadget(&gadget_deletions))->GetWrapper(isolate()).ToLocalChecked());
  v8::Local<v8::Object> filled_elsewhere = NewOneFieldObject();
  int datum = 0;
  filled_elsewhere->SetAlignedPointerInInternalField(0, &datum);
  SetGlobal("filledElsewhere", filled_elsewhere);
  SetGlobal("neverBound", NewOneFieldObject());
  Run("globalThis.live = new Meter(); globalThis.gone = new Meter(); gone.destroy();");

  struct Case {
    const char* value;
    bool unwraps;
  } cases[] = {
      {"live", true},        {"gone", false}, {"gadget", false}, {"filledElsewhere", false},
      {"neverBound", false}, {"({})", false}, {"42", false},     {"Object.create(Meter.prototype)", false},
  };
  for (const Case& c : cases) {
    v8::HandleScope scope(isolate());
    EXPECT_EQ(UnwrapTrackableObject(isolate(), Run(c.value).ToLocalChecked()) != nullptr, c.unwraps) << c.value;
  }
  // A wrapper that was never bound has no native object, and reads as destroyed.
  EXPECT_TRUE(IsWrappedObjectDestroyed(NewOneFieldObject()));
  EXPECT_TRUE(IsWrappedObjectDestroyed(v8::Object::New(isolate())));
}

}  // namespace
}  // namespace binding
