/*
 * Checks how long two holders of script values keep them. A weak observer handle, which garbage
 * collection empties once nothing else roots the object, shows whether a reference-counted record
 * is gone. Copies of the plain handle are compared with the object itself.
 */
#include "src/binding/ref_counted_persistent.h"

#include <gtest/gtest.h>

#include "src/binding/persistent_handle.h"
#include "src/binding/process_policy.h"
#include "tests/src/binding/off_thread_test.h"

namespace binding {
namespace {

class MainProcessPersistentTest : public OffThreadTest {
 protected:
  void SetUp() override {
    // A mismatch returns before the base setup, and the test body is then not run.
    ASSERT_EQ(GetProcessPolicy(), ProcessPolicy());
    OffThreadTest::SetUp();
  }
};

TEST_F(MainProcessPersistentTest, KeepsTheValueUntilTheLastReferenceGoes) {
  v8::Global<v8::Object> observer;
  scoped_refptr<RefCountedPersistent<v8::Object>> first;
  {
    // This scope must close before the collections below: a local handle still open would root the
    // object, and the observer would never empty.
    v8::HandleScope scope(isolate());
    v8::Local<v8::Object> object = v8::Object::New(isolate());
    observer.Reset(isolate(), object);
    observer.SetWeak();
    first = RefCountedPersistent<v8::Object>::Create(isolate(), object);
    EXPECT_EQ(first->GetHandle(isolate()), object);
  }
  scoped_refptr<RefCountedPersistent<v8::Object>> second = first;
  // The count falls from two to one, so the object has to survive this collection.
  first = nullptr;
  CollectAllGarbage();
  ASSERT_FALSE(observer.IsEmpty());
  EXPECT_FALSE(second->IsEmpty());
  // On the isolate's thread the last release frees at once.
  second = nullptr;
  CollectAllGarbage();
  EXPECT_TRUE(observer.IsEmpty());
}

TEST_F(MainProcessPersistentTest, MadeFromAnEmptyValueHoldsNothing) {
  auto value = RefCountedPersistent<v8::Value>::Create(isolate(), v8::Local<v8::Value>());
  EXPECT_TRUE(value->IsEmpty());
  EXPECT_TRUE(value->GetHandle(isolate()).IsEmpty());
}

TEST_F(MainProcessPersistentTest, LastReleaseOnAWorkerFreesOnTheIsolateThread) {
  ExpectLastReleaseOnAWorkerFreesOnTheIsolateThread();
}

TEST_F(MainProcessPersistentTest, PersistentHandleCopiesHoldTheirOwnHandles) {
  // This local roots the object throughout, so the test shows which handles are filled, not how
  // long the object lives.
  v8::Local<v8::Object> object = v8::Object::New(isolate());
  PersistentHandle<v8::Object> original(isolate(), object);
  PersistentHandle<v8::Object> copy(original);
  PersistentHandle<v8::Object> assigned;
  assigned = original;
  original.Reset();
  EXPECT_TRUE(original.IsEmpty());
  EXPECT_EQ(original.isolate(), nullptr);
  EXPECT_EQ(copy.Get(), object);
  EXPECT_EQ(assigned.Get(), object);
  assigned = PersistentHandle<v8::Object>();
  EXPECT_TRUE(assigned.IsEmpty());
  EXPECT_EQ(copy.Get(), object);
}

}  // namespace
}  // namespace binding
