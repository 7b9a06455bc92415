/*
 * Checks that a WrapperContextScope enters the context in which an object's script wrapper was
 * made, leaves it again when the scope ends, and enters nothing for an object without a wrapper.
 * The fixture makes bare wrappers in a fresh context that is never the current one, the tests
 * attach them to a native object, and the isolate's current context is then compared with the
 * fresh one or the fixture's own.
 */
#include "src/binding/wrapper_context_scope.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "src/binding/script_wrapper_base.h"
#include "tests/support/binding_test_fixture.h"

namespace binding {
namespace {

// Bound from native code, so that the test chooses the context its wrapper is made in.
class Plain : public ScriptWrapperBase {
 public:
  using ScriptWrapperBase::DetachWrapper;
};

class WrapperContextScopeTest : public testing_support::BindingTest {
 protected:
  // A wrapper made in a context of its own, which nothing has entered.
  v8::Local<v8::Object> NewWrapperIn(v8::Local<v8::Context> creation_context) {
    v8::Local<v8::ObjectTemplate> one_field = v8::ObjectTemplate::New(isolate());
    // V8 fixes the number of internal fields when an instance is made, so the template has to
    // reserve what ScriptWrapperBase asks for beforehand.
    one_field->SetInternalFieldCount(ScriptWrapperBase::kInternalFieldCount);
    return one_field->NewInstance(creation_context).ToLocalChecked();
  }
};

TEST_F(WrapperContextScopeTest, EntersTheWrappersCreationContextForItsLifetime) {
  v8::HandleScope handles(isolate());
  v8::Local<v8::Context> creation_context = v8::Context::New(isolate());
  v8::Local<v8::Object> wrapper = NewWrapperIn(creation_context);
  auto* object = new Plain();  // The wrapper owns it from here on.
  object->AttachWrapper(isolate(), wrapper);
  {
    WrapperContextScope scope(isolate(), object);
    ASSERT_TRUE(scope.entered());
    EXPECT_TRUE(scope.wrapper() == wrapper);
    EXPECT_TRUE(scope.context() == creation_context);
    EXPECT_TRUE(isolate()->GetCurrentContext() == creation_context);
  }
  EXPECT_TRUE(isolate()->GetCurrentContext() == context());
}

TEST_F(WrapperContextScopeTest, AnObjectWithoutAWrapperHasNothingEntered) {
  v8::HandleScope handles(isolate());
  v8::Local<v8::Context> creation_context = v8::Context::New(isolate());
  struct Case {
    const char* name;
    std::function<void(Plain*)> prepare;
  } cases[] = {
      {"never bound", [](Plain*) {}},
      {"let go",
       [&](Plain* object) {
         object->AttachWrapper(isolate(), NewWrapperIn(creation_context));
         object->DetachWrapper();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No wrapper owns the object in either case, as it was never attached or has been detached
    // again, so the test has to delete it.
    auto object = std::make_unique<Plain>();
    c.prepare(object.get());
    WrapperContextScope scope(isolate(), object.get());
    EXPECT_FALSE(scope.entered());
    EXPECT_TRUE(scope.wrapper().IsEmpty());
    EXPECT_TRUE(scope.context().IsEmpty());
    EXPECT_TRUE(isolate()->GetCurrentContext() == context());
  }
}

}  // namespace
}  // namespace binding
