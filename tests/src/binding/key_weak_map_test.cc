/*
 * Checks a map from keys to script objects that does not keep those objects alive. Entries are set
 * inside a handle scope, whose handles hold the objects until it closes; a forced collection then
 * shows which entries vanish. Listings follow key order rather than insertion order.
 */
#include "src/binding/key_weak_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "tests/support/node_test_fixture.h"

namespace binding {
namespace {

class KeyWeakMapTest : public testing_support::NodeTest {};

TEST_F(KeyWeakMapTest, EntriesGoWithTheirObjectsAndValuesComeInKeyOrder) {
  KeyWeakMap<int32_t> map;
  v8::Global<v8::Object> kept;
  {
    v8::HandleScope scope(isolate());
    v8::Local<v8::Object> first = v8::Object::New(isolate());
    v8::Local<v8::Object> second = v8::Object::New(isolate());
    // This global handle is what keeps the object of key 2 alive after the scope closes, while key
    // 7 loses its object.
    kept.Reset(isolate(), second);
    map.Set(isolate(), 7, first);
    map.Set(isolate(), 2, second);
    map.Set(isolate(), 9, v8::Object::New(isolate()));
    map.Remove(9);
    EXPECT_EQ(map.Keys(), (std::vector<int32_t>{2, 7}));
    const std::vector<v8::Local<v8::Object>> values = map.Values(isolate());
    ASSERT_EQ(values.size(), 2u);
    EXPECT_TRUE(values[0]->StrictEquals(second));
    EXPECT_TRUE(values[1]->StrictEquals(first));
    v8::Local<v8::Object> found;
    ASSERT_TRUE(map.Get(isolate(), 7).ToLocal(&found));
    EXPECT_TRUE(found->StrictEquals(first));
    EXPECT_TRUE(map.Get(isolate(), 9).IsEmpty());
  }
  CollectAllGarbage();
  EXPECT_FALSE(map.Has(7)) << "the map alone does not keep an object alive";
  EXPECT_TRUE(map.Has(2));
  EXPECT_EQ(map.size(), 1u);

  auto short_lived = std::make_unique<KeyWeakMap<int32_t>>();
  {
    v8::HandleScope scope(isolate());
    short_lived->Set(isolate(), 1, v8::Object::New(isolate()));
  }
  // The map goes before its object is collected, so its destructor has to cancel the weak
  // callback.
  short_lived.reset();
  CollectAllGarbage();  // no callback reaches the destroyed map
  kept.Reset();
}

}  // namespace
}  // namespace binding
