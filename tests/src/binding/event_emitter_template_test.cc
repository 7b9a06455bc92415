#include "src/binding/event_emitter_template.h"

#include <gtest/gtest.h>

#include "engine/gin/object_template_builder.h"
#include "engine/gin/wrappable.h"
#include "tests/src/binding/test_gadget.h"
#include "tests/support/binding_test_fixture.h"

namespace binding {
namespace {

// An emitter class on the helper library's base, built the way every emitter class builds its template.
class Beacon : public gin::Wrappable<Beacon> {
 public:
  static inline gin::WrapperInfo kWrapperInfo;

  gin::ObjectTemplateBuilder GetObjectTemplateBuilder(v8::Isolate* isolate) override {
    return GetEmitterClassTemplateBuilder(isolate, &kWrapperInfo, GetTypeName()).SetMethod("ping", &Beacon::Ping);
  }
  const char* GetTypeName() override { return "Beacon"; }

 private:
  int Ping() { return ++pings_; }

  int pings_ = 0;
};

// The prototype the script side registers: its emit records what it was given.
constexpr char kRegisterPrototype[] = R"(
  globalThis.emitted = [];
  globalThis.emitterPrototype = {
    emit(name, ...values) { emitted.push([this.constructor.name, name, ...values].join(' ')); return true; },
  };
  emitterPrototype
)";

v8::Local<v8::Object> NewBeacon(v8::Isolate* isolate) { return (new Beacon)->GetWrapper(isolate).ToLocalChecked(); }

class EventEmitterTemplateTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    if (HasFatalFailure()) return;
    SetEventEmitterPrototype(isolate(), Run(kRegisterPrototype).ToLocalChecked().As<v8::Object>());
  }
};

TEST_F(EventEmitterTemplateTest, EmitterWrappersInheritTheRegisteredPrototype) {
  auto* beacon = new Beacon;
  v8::Local<v8::Object> wrapper = beacon->GetWrapper(isolate()).ToLocalChecked();
  EXPECT_TRUE(beacon->GetWrapper(isolate()).ToLocalChecked()->StrictEquals(wrapper));
  EXPECT_EQ(gin::UnwrapWrappable(wrapper, &Beacon::kWrapperInfo), beacon);
  EXPECT_EQ(gin::UnwrapWrappable(wrapper, &Gadget::kWrapperInfo), nullptr);

  SetGlobal("beacon", wrapper);
  SetGlobal("other", NewBeacon(isolate()));
  EXPECT_TRUE(RunToBool("emitterPrototype.isPrototypeOf(beacon) && beacon.emit === emitterPrototype.emit"));
  EXPECT_TRUE(RunToBool("Object.getPrototypeOf(beacon) === Object.getPrototypeOf(other)"));
  EXPECT_EQ(RunToString("beacon.constructor.name"), "Beacon");
  EXPECT_EQ(RunToNumber("beacon.ping(); beacon.ping()"), 2);
  Run("beacon.emit('ready', 1, 'two')");
  EXPECT_EQ(RunToString("emitted.join('|')"), "Beacon ready 1 two");
  EXPECT_TRUE(GetEventEmitterPrototype(isolate())->StrictEquals(Run("emitterPrototype").ToLocalChecked()));
}

// Each isolate keeps its own prototype and template: a second environment registering its own prototype
// changes nothing for the first, and its emitters find its own prototype. The first isolate builds its
// emitter template only after the second has come and gone, so it reads the prototype then.
TEST_F(EventEmitterTemplateTest, EachIsolateKeepsItsOwnPrototype) {
  {
    testing_support::SecondEnvironment second;
    v8::Local<v8::Value> prototype;
    ASSERT_TRUE(second.Run(kRegisterPrototype).ToLocal(&prototype));
    SetEventEmitterPrototype(second.isolate(), prototype.As<v8::Object>());
    ASSERT_TRUE(second.context()
                    ->Global()
                    ->Set(second.context(), gin::StringToV8(second.isolate(), "beacon"), NewBeacon(second.isolate()))
                    .FromMaybe(false));
    EXPECT_EQ(second.RunToString("emitterPrototype.isPrototypeOf(beacon)"), "true");
    EXPECT_EQ(second.RunToString("beacon.emit('second'); emitted.join('|')"), "Beacon second");
  }
  EXPECT_TRUE(GetEventEmitterPrototype(isolate())->StrictEquals(Run("emitterPrototype").ToLocalChecked()));
  SetGlobal("later", NewBeacon(isolate()));
  EXPECT_TRUE(RunToBool("emitterPrototype.isPrototypeOf(later)"));
  Run("later.emit('first')");
  EXPECT_EQ(RunToString("emitted.join('|')"), "Beacon first");
}

}  // namespace
}  // namespace binding
