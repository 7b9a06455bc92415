/*
 * Checks the tie between a native object and its script wrapper: one wrapper for each object,
 * unwrapping by class, and deletion that may start from either side. The tests make objects with
 * new or through CreateHandle and let script hold the wrappers through globals. Tracked adds to a
 * counter in the fixture when it is destroyed, so after a forced collection a test can tell
 * whether the native object died, and that it died just once.
 */
#include "engine/gin/wrappable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/gin/handle.h"
#include "engine/gin/object_template_builder.h"
#include "tests/engine/gin/gin_test.h"

namespace gin {
namespace {

// Counts its destructions and the template builds of its class.
class Tracked : public Wrappable<Tracked> {
 public:
  static WrapperInfo kWrapperInfo;
  static int template_builds;

  explicit Tracked(int* destructions) : destructions_(destructions) {}
  ~Tracked() override { ++*destructions_; }

  ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override {
    // Counts builds of the template, not wrappers made: two objects wrapped in one isolate leave
    // it at 1.
    ++template_builds;
    return ObjectTemplateBuilder(isolate, GetTypeName()).SetMethod("ping", &Tracked::Ping);
  }
  const char* GetTypeName() override { return "Tracked"; }

  int pings() const { return pings_; }

 private:
  void Ping() { ++pings_; }

  int* destructions_;
  int pings_ = 0;
};
WrapperInfo Tracked::kWrapperInfo;
int Tracked::template_builds = 0;

// Overrides nothing: the tests need only a second class with a kWrapperInfo of its own, since the
// address of that info is what an unwrap asks for.
class Other : public Wrappable<Other> {
 public:
  static WrapperInfo kWrapperInfo;
};
WrapperInfo Other::kWrapperInfo;

class WrappableTest : public GinTest {
 protected:
  void SetUp() override {
    GinTest::SetUp();
    // The count is static and would carry over from one test to the next, while the template test
    // expects exactly 1.
    Tracked::template_builds = 0;
  }

  // Outlives the test body: objects still wrapped at the end are deleted when the isolate is torn down.
  int destructions = 0;
};

TEST_F(WrappableTest, GivesTheSameWrapperEveryTime) {
  auto* object = new Tracked(&destructions);
  v8::Local<v8::Object> first = object->GetWrapper(isolate()).ToLocalChecked();
  v8::Local<v8::Object> second = object->GetWrapper(isolate()).ToLocalChecked();
  EXPECT_TRUE(first->StrictEquals(second));
  EXPECT_EQ(UnwrapWrappable(first, &Tracked::kWrapperInfo), object);

  // A second object of the class shares the cached template.
  auto* another = new Tracked(&destructions);
  EXPECT_FALSE(another->GetWrapper(isolate()).ToLocalChecked()->StrictEquals(first));
  EXPECT_EQ(Tracked::template_builds, 1);
  EXPECT_EQ(destructions, 0);
}

TEST_F(WrappableTest, UnwrapsOnlyWrappersOfTheAskedClass) {
  auto* tracked = new Tracked(&destructions);
  auto* other = new Other;
  v8::Local<v8::Object> tracked_wrapper = tracked->GetWrapper(isolate()).ToLocalChecked();
  v8::Local<v8::Object> other_wrapper = other->GetWrapper(isolate()).ToLocalChecked();

  EXPECT_EQ(UnwrapWrappable(tracked_wrapper, &Other::kWrapperInfo), nullptr);
  EXPECT_EQ(UnwrapWrappable(other_wrapper, &Tracked::kWrapperInfo), nullptr);
  EXPECT_EQ(UnwrapWrappable(other_wrapper, &Other::kWrapperInfo), other);

  Tracked* out = nullptr;
  EXPECT_FALSE(ConvertFromV8(isolate(), other_wrapper, &out));
  // None of these is a wrapper of the class, though the message port is a Node object with a
  // native side of its own. Each must give false, not a pointer cast to the wrong type.
  for (const char* script : {"({})", "42", "null", "Object.create(null)", "new (require('events'))()",
                             "new (require('worker_threads').MessageChannel)().port1"}) {
    SCOPED_TRACE(script);
    EXPECT_FALSE(ConvertFromV8(isolate(), Run(script).ToLocalChecked(), &out));
  }
  // An object that only inherits from a wrapper is not that wrapper.
  SetGlobal("wrapper", tracked_wrapper);
  EXPECT_FALSE(ConvertFromV8(isolate(), Run("Object.create(wrapper)").ToLocalChecked(), &out));
  ASSERT_TRUE(ConvertFromV8(isolate(), tracked_wrapper, &out));
  EXPECT_EQ(out, tracked);
  EXPECT_TRUE(ConvertToV8(isolate(), tracked)->StrictEquals(tracked_wrapper));
}

TEST_F(WrappableTest, NativeObjectDiesOnceAfterItsWrapperIsCollected) {
  {
    // This scope ends the local handle before the collection. While that handle lived, the wrapper
    // would stay alive whatever script did with its global.
    v8::HandleScope scope(isolate());
    auto* object = new Tracked(&destructions);
    SetGlobal("held", object->GetWrapper(isolate()).ToLocalChecked());
  }
  Run("held.ping(); held.ping();");
  CollectAllGarbage();
  EXPECT_EQ(destructions, 0) << "a wrapper still referenced by script was collected";

  // The global was the last reference, so the wrapper can go now.
  Run("held = null;");
  CollectAllGarbage();
  EXPECT_EQ(destructions, 1);
  CollectAllGarbage();
  EXPECT_EQ(destructions, 1);
}

TEST_F(WrappableTest, DeletingTheNativeObjectEarlyDetachesItsWrapper) {
  {
    v8::HandleScope scope(isolate());
    auto* object = new Tracked(&destructions);
    v8::Local<v8::Object> wrapper = object->GetWrapper(isolate()).ToLocalChecked();
    SetGlobal("orphan", wrapper);
    // Script still reaches the wrapper through the global, so the destructor has to cut the link:
    // the wrapper stays a usable object, but unwrapping it gives null.
    delete object;
    EXPECT_EQ(destructions, 1);
    EXPECT_EQ(UnwrapWrappable(wrapper, &Tracked::kWrapperInfo), nullptr);
  }
  // Its members now meet a receiver that is no longer a Tracked.
  EXPECT_EQ(RunExpectingException("orphan.ping()"), "TypeError: Illegal invocation: the receiver is not a Tracked");
  Run("orphan = null;");
  CollectAllGarbage();
  EXPECT_EQ(destructions, 1) << "the collected wrapper deleted its native object a second time";
}

TEST_F(WrappableTest, CreateHandleHandsTheObjectToItsWrapper) {
  {
    v8::HandleScope scope(isolate());
    Handle<Tracked> handle = CreateHandle(isolate(), std::make_unique<Tracked>(&destructions));
    ASSERT_FALSE(handle.IsEmpty());
    SetGlobal("handled", ConvertToV8(isolate(), handle));
    Run("handled.ping()");
    // The call came in from script and the count is read through the handle, so both lead to the
    // same object.
    EXPECT_EQ(handle->pings(), 1);
    // An empty handle has no object to wrap and converts to undefined.
    EXPECT_TRUE(ConvertToV8(isolate(), Handle<Tracked>())->IsUndefined());
  }
  Run("handled = null;");
  CollectAllGarbage();
  EXPECT_EQ(destructions, 1);
}

}  // namespace
}  // namespace gin
