// Generic values from script and back, and engine times as Dates.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "engine/base/time.h"
#include "engine/base/values/json_writer.h"
#include "engine/base/values/values.h"
#include "src/binding/time_converter.h"
#include "src/binding/value_converter.h"
#include "tests/support/binding_test_fixture.h"

namespace binding {
namespace {

using ValueAndTimeConverterTest = testing_support::BindingTest;

std::string Json(const base::Value& value) {
  std::string json;
  EXPECT_TRUE(base::JSONWriter::Write(value, &json));
  return json;
}

TEST_F(ValueAndTimeConverterTest, ScriptValuesBecomeGenericValues) {
  struct Case {
    const char* source;
    const char* json;  // of the converted value
  } cases[] = {
      {"null", "null"},
      {"true", "true"},
      {"7", "7"},
      {"-0.5", "-0.5"},
      {"2 ** 31", "2147483648.0"},
      {"NaN", "null"},
      {"'t\\u00e9xt'", "\"t\xC3\xA9xt\""},
      {"[1, undefined, () => 1, 'x']", "[1,null,null,\"x\"]"},
      {"({ b: 1, a: { c: [true] }, skipped: undefined, f() {}, [Symbol('s')]: 1 })", R"({"a":{"c":[true]},"b":1})"},
      // Own enumerable keys only: neither the prototype's nor a hidden one.
      {"Object.defineProperty(Object.create({ inherited: 1 }), 'hidden', { value: 1 })", "{}"},
      {"({ 0: 'index', key: 'name' })", R"({"0":"index","key":"name"})"},
      // The same object twice side by side is not a cycle.
      {"(() => { const shared = { v: 1 }; return [shared, { shared }]; })()", R"([{"v":1},{"shared":{"v":1}}])"},
      {"new Date(0)", "{}"},
  };
  for (const Case& c : cases) {
    base::Value value;
    ASSERT_TRUE(ConvertFromScript(isolate(), Run(c.source).ToLocalChecked(), &value)) << c.source;
    EXPECT_EQ(Json(value), c.json) << c.source;
  }
}

TEST_F(ValueAndTimeConverterTest, BuffersAndViewsBecomeBinaryCopiesOfTheBytesTheyCover) {
  for (const char* source : {"new Uint8Array([1, 2, 3]).buffer", "new Uint8Array([0, 1, 2, 3, 4]).subarray(1, 4)",
                             "new DataView(new Uint8Array([9, 1, 2, 3]).buffer, 1)", "Buffer.from([1, 2, 3])"}) {
    base::Value value;
    ASSERT_TRUE(ConvertFromScript(isolate(), Run(source).ToLocalChecked(), &value)) << source;
    ASSERT_TRUE(value.is_blob()) << source;
    EXPECT_EQ(value.GetBlob(), (base::Value::BlobStorage{1, 2, 3})) << source;
  }
}

TEST_F(ValueAndTimeConverterTest, RefusedValuesLeaveTheTargetUnchanged) {
  Run(R"(
    globalThis.cyclic = { inner: {} }; cyclic.inner.back = cyclic;
    globalThis.cyclicArray = [1]; cyclicArray.push([cyclicArray]);
    globalThis.nest = (depth) => { let v = 1; for (let i = 0; i < depth; ++i) v = [v]; return v; };
    globalThis.throwing = { get boom() { throw new Error('getter'); } };
    globalThis.trap = new Proxy({}, { ownKeys() { throw new Error('trap'); } });
  )");
  for (const char* source : {"undefined", "(() => 1)", "Symbol('s')", "10n", "cyclic", "cyclicArray", "nest(101)",
                             "throwing", "[throwing]", "trap"}) {
    base::Value value("untouched");
    EXPECT_FALSE(ConvertFromScript(isolate(), Run(source).ToLocalChecked(), &value)) << source;
    EXPECT_EQ(Json(value), "\"untouched\"") << source;
  }
  // The getter's exception stays inside the conversion.
  v8::TryCatch try_catch(isolate());
  base::Value value;
  EXPECT_FALSE(ConvertFromScript(isolate(), Run("throwing").ToLocalChecked(), &value));
  EXPECT_FALSE(try_catch.HasCaught());
  // The deepest nesting that still converts.
  EXPECT_TRUE(ConvertFromScript(isolate(), Run("nest(100)").ToLocalChecked(), &value));
}

TEST_F(ValueAndTimeConverterTest, DictionariesOnlyFromObjects) {
  base::Value::Dict dict;
  ASSERT_TRUE(ConvertFromScript(isolate(), Run("({ b: 2, a: 'x' })").ToLocalChecked(), &dict));
  EXPECT_EQ(Json(base::Value(dict.Clone())), R"({"a":"x","b":2})");
  for (const char* source : {"[1, 2]", "'text'", "3", "null", "new Uint8Array(2)", "(() => {})"}) {
    base::Value::Dict untouched;
    untouched.Set("kept", true);
    EXPECT_FALSE(ConvertFromScript(isolate(), Run(source).ToLocalChecked(), &untouched)) << source;
    EXPECT_TRUE(untouched.FindBool("kept").value_or(false)) << source;
  }
}

TEST_F(ValueAndTimeConverterTest, ValuesRoundTripThroughScript) {
  const char* source = R"(({ list: [1, 2.5, 'three', null, [false]], nested: { deep: { text: 'x' } }, n: -3 }))";
  base::Value value;
  ASSERT_TRUE(ConvertFromScript(isolate(), Run(source).ToLocalChecked(), &value));
  SetGlobal("back", ConvertToScript(isolate(), value));
  EXPECT_EQ(RunToString("JSON.stringify(back)"),
            R"({"list":[1,2.5,"three",null,[false]],"n":-3,"nested":{"deep":{"text":"x"}}})");
  base::Value again;
  ASSERT_TRUE(ConvertFromScript(isolate(), Run("back").ToLocalChecked(), &again));
  EXPECT_EQ(value, again);
}

TEST_F(ValueAndTimeConverterTest, EngineTimesBecomeDatesOfMillisecondsSinceTheUnixEpoch) {
  struct Case {
    base::Time time;
    const char* expected;  // String(date.getTime()) in script, or the kind of result
  } cases[] = {
      {base::Time::UnixEpoch(), "0"},
      {base::Time(), "0"},  // the null time is the epoch, not null
      {base::Time::UnixEpoch() + base::TimeDelta::FromMilliseconds(1500), "1500"},
      {base::Time::UnixEpoch() - base::TimeDelta::FromDays(1), "-86400000"},
      // The ends of time are invalid Dates made from the infinities.
      {base::Time::Max(), "NaN"},
      {base::Time::Min(), "NaN"},
  };
  for (const Case& c : cases) {
    SetGlobal("date", ConvertToScript(isolate(), c.time));
    EXPECT_EQ(RunToString("date instanceof Date ? String(date.getTime()) : 'not a date'"), c.expected) << c.time;
  }
}

TEST_F(ValueAndTimeConverterTest, RecordTimesAreSecondsAndReadBackExactly) {
  struct Case {
    base::Time time;
    double seconds;
  } cases[] = {
      {base::Time(), 0},
      {base::Time::UnixEpoch(), 0},
      {base::Time::UnixEpoch() + base::TimeDelta::FromSeconds(1700000000), 1700000000},
      {base::Time::UnixEpoch() - base::TimeDelta::FromMilliseconds(500), -0.5},
      {base::Time::Max(), std::numeric_limits<double>::infinity()},
      {base::Time::Min(), -std::numeric_limits<double>::infinity()},
      // A time so early that the shift to the Unix epoch overflows.
      {base::Time::Min() + base::TimeDelta::FromMicroseconds(5), -std::numeric_limits<double>::infinity()},
  };
  for (const Case& c : cases) EXPECT_EQ(TimeToRecordSeconds(c.time), c.seconds) << c.time;

  EXPECT_EQ(TimeFromRecordSeconds(0), base::Time());
  EXPECT_EQ(TimeFromRecordSeconds(1700000000), base::Time::UnixEpoch() + base::TimeDelta::FromSeconds(1700000000));
  EXPECT_EQ(TimeFromRecordSeconds(1e300), base::Time::Max());
  EXPECT_EQ(TimeFromRecordSeconds(-std::numeric_limits<double>::infinity()), base::Time::Min());
}

}  // namespace
}  // namespace binding
