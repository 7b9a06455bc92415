/*
 * Builds script-visible objects from two Wrappable classes and checks the constants, methods and
 * properties that ObjectTemplateBuilder puts on them. Each class describes its members in
 * GetObjectTemplateBuilder, a wrapper obtained with GetWrapper is published as a global, and
 * scripts then use it. Counter shows member order, read-only properties and error texts, with its
 * call count proving whether native code was reached. Shape shows members added to the instance
 * template of a class template that the isolate's data caches.
 */
#include "engine/gin/object_template_builder.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/gin/per_isolate_data.h"
#include "engine/gin/wrappable.h"
#include "tests/engine/gin/gin_test.h"

namespace gin {
namespace {

// A stateful native object whose members are private to C++ and reach script through the builder
// alone. The order of the chained calls matters, because a test compares it with the order of the
// property names.
class Counter : public Wrappable<Counter> {
 public:
  static WrapperInfo kWrapperInfo;

  ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override {
    return ObjectTemplateBuilder(isolate, GetTypeName())
        .SetValue("kind", 7)
        .SetValue("unit", "items")
        .SetMethod("add", &Counter::Add)
        .SetProperty("value", &Counter::value)
        .SetProperty("label", &Counter::label, &Counter::set_label);
  }
  const char* GetTypeName() override { return "Counter"; }

  // Raised by Add alone, so a test can tell a refused call from one that reached the object.
  int calls = 0;

 private:
  int32_t Add(int32_t amount) {
    ++calls;
    // Returns the new total and not the amount added: add(2) gives 2, then add(3) gives 5.
    return value_ += amount;
  }
  int32_t value() const { return value_; }
  std::string label() const { return label_; }
  void set_label(const std::string& label) { label_ = label; }

  int32_t value_ = 0;
  std::string label_ = "none";
};
WrapperInfo Counter::kWrapperInfo;

class ObjectTemplateBuilderTest : public GinTest {
 protected:
  void SetUp() override {
    // The base class has to go first: it attaches the per-isolate data before any wrapper is made.
    GinTest::SetUp();
    counter_ = new Counter;
    SetGlobal("counter", counter_->GetWrapper(isolate()).ToLocalChecked());
  }

  // The global set in SetUp keeps the wrapper reachable, and with it this pointer.
  Counter* counter_ = nullptr;  // owned by its wrapper
};

TEST_F(ObjectTemplateBuilderTest, MembersAppearInTheOrderGiven) {
  // These are own properties of the wrapper itself, not of its prototype.
  EXPECT_EQ(RunToString("Object.getOwnPropertyNames(counter).join()"), "kind,unit,add,value,label");
  EXPECT_EQ(RunToNumber("counter.kind"), 7);
  EXPECT_EQ(RunToString("counter.unit"), "items");
  EXPECT_EQ(RunToNumber("counter.add(2); counter.add(3)"), 5);
  EXPECT_EQ(RunToNumber("counter.value"), 5);
  EXPECT_EQ(counter_->calls, 2);
}

TEST_F(ObjectTemplateBuilderTest, MethodsRefuseNew) {
  // Construction is refused before Add runs, as the unchanged count shows.
  EXPECT_EQ(RunExpectingException("new counter.add(1)"), "TypeError: counter.add is not a constructor");
  EXPECT_EQ(counter_->calls, 0);
}

TEST_F(ObjectTemplateBuilderTest, GetterOnlyPropertyIsReadOnly) {
  // Outside strict mode, assigning to a property without a setter is silently ignored, so the
  // value stays 4.
  Run("counter.add(4); counter.value = 100;");
  EXPECT_EQ(RunToNumber("counter.value"), 4);
  // In strict mode the same assignment throws. rfind with position 0 can match only at the start,
  // which makes this a prefix test that leaves the engine's wording open.
  EXPECT_EQ(RunExpectingException("'use strict'; counter.value = 100;").rfind("TypeError: ", 0), 0u);
  EXPECT_EQ(RunToNumber("counter.value"), 4);
  EXPECT_TRUE(RunToBool("Object.getOwnPropertyDescriptor(counter, 'value').set === undefined"));

  // A property with a setter writes through to the native object.
  EXPECT_EQ(RunToString("counter.label = 'renamed'; counter.label"), "renamed");
}

// Members taken off the counter and called on a plain object, a number or null must throw instead
// of treating the receiver as a Counter. Methods, getters and setters share one error text.
TEST_F(ObjectTemplateBuilderTest, MembersCalledOnAnotherObjectThrowTheReceiverError) {
  const std::string error = "TypeError: Illegal invocation: the receiver is not a Counter";
  EXPECT_EQ(RunExpectingException("counter.add.call({}, 1)"), error);
  EXPECT_EQ(RunExpectingException("Object.getOwnPropertyDescriptor(counter, 'value').get.call(1)"), error);
  EXPECT_EQ(RunExpectingException("Object.getOwnPropertyDescriptor(counter, 'label').set.call(null, 'x')"), error);
  EXPECT_EQ(counter_->calls, 0);
}

TEST_F(ObjectTemplateBuilderTest, ArgumentErrorsOfMembersNameTheScriptArgument) {
  EXPECT_EQ(RunExpectingException("counter.add()"), "TypeError: Missing argument at index 0");
  EXPECT_EQ(RunExpectingException("counter.add('1')"),
            "TypeError: Argument at index 0 could not be converted from string");
  // For a setter the assigned value is the argument, hence index 0; the receiver is not counted.
  EXPECT_EQ(RunExpectingException("counter.label = 5"),
            "TypeError: Argument at index 0 could not be converted from number");
  EXPECT_EQ(counter_->calls, 0);
}

// The shape the runtime gives classes with a constructor function: a function template cached per isolate
// under the class's WrapperInfo, members on its instance template, and wrappers made from that template.
class Shape : public Wrappable<Shape> {
 public:
  static WrapperInfo kWrapperInfo;

  // Creates the template on first use and returns the cached one afterwards. The single copy
  // matters: functions made from two templates would be different classes to script, and
  // instanceof would fail across them.
  static v8::Local<v8::FunctionTemplate> GetClassTemplate(v8::Isolate* isolate) {
    PerIsolateData* data = PerIsolateData::From(isolate);
    v8::Local<v8::FunctionTemplate> function_template = data->GetFunctionTemplate(&kWrapperInfo);
    if (function_template.IsEmpty()) {
      function_template = v8::FunctionTemplate::New(isolate);
      function_template->SetClassName(StringToSymbol(isolate, "Shape"));
      // Stored under the address of kWrapperInfo, which the lookup above uses as its key.
      data->SetFunctionTemplate(&kWrapperInfo, function_template);
    }
    return function_template;
  }

  ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override {
    // The third argument makes the builder add to the class's existing instance template, so that
    // wrappers are instances of the class function.
    return ObjectTemplateBuilder(isolate, GetTypeName(), GetClassTemplate(isolate)->InstanceTemplate())
        .SetMethod("sides", &Shape::sides);
  }
  const char* GetTypeName() override { return "Shape"; }

 private:
  int32_t sides() const { return 3; }
};
WrapperInfo Shape::kWrapperInfo;

TEST_F(ObjectTemplateBuilderTest, FillsTheInstanceTemplateOfAClassTemplate) {
  auto* shape = new Shape;
  SetGlobal("shape", shape->GetWrapper(isolate()).ToLocalChecked());
  // Uses the same cached template the wrapper came from, which is why instanceof and
  // constructor.name agree below.
  SetGlobal("Shape", Shape::GetClassTemplate(isolate())->GetFunction(context()).ToLocalChecked());
  EXPECT_TRUE(RunToBool("shape instanceof Shape"));
  EXPECT_EQ(RunToString("shape.constructor.name"), "Shape");
  EXPECT_EQ(RunToNumber("shape.sides()"), 3);
}

}  // namespace
}  // namespace gin
