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

// Comparing as text shows the kind of number as well: an integer prints as 7, a double as
// 2147483648.0.
std::string Json(const base::Value& value) {
  std::string json;
  EXPECT_TRUE(base::JSONWriter::Write(value, &json));
  return json;
}

TEST_F(ValueAndTimeConverterTest, ScriptValuesBecomeGenericValues) {
  // 2 ** 31 is one above the largest int and so turns into a double, while the 3 listed beside 1.5
  // becomes an integer. Undefined and functions give null inside an array but vanish as properties
  // of an object. The expected text for the lone surrogate is cut before its b, because a b right
  // after the last hex escape would be read as a further digit of it.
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
      {"new SharedArrayBuffer(2)", "{}"},
      // Text of every width: Latin-1, UTF-16 with a pair, a lone surrogate replaced.
      {"['caf\\u00e9', '\\ud83d\\ude00', 'a\\ud800b']",
       "[\"caf\xC3\xA9\",\"\xF0\x9F\x98\x80\",\"a\xEF\xBF\xBD"
       "b\"]"},
      // A whole number held as a double is an integer; -0 is not.
      {"[1.5, 3, -0]", "[1.5,3,-0.0]"},
      // Holes read as what the prototype has; an array's named properties are not elements.
      {"[1, , 3]", "[1,null,3]"},
      {"Object.assign([1, 2], { extra: 3 })", "[1,2]"},
      {"({ 4294967294: 'a', 5: 'b', 'x y': null })", R"({"4294967294":"a","5":"b","x y":null})"},
  };
  for (const Case& c : cases) {
    base::Value value;
    ASSERT_TRUE(ConvertFromScript(isolate(), Run(c.source).ToLocalChecked(), &value)) << c.source;
    EXPECT_EQ(Json(value), c.json) << c.source;
  }
}

TEST_F(ValueAndTimeConverterTest, GettersRunOnceForAPlainValue) {
  // Each getter returns how often any getter has run, so a second read of a property would raise
  // the numbers: g must give 1, h 2, and the total stay at 2.
  Run("globalThis.calls = 0; globalThis.counted = { get g() { return ++calls; }, list: [{ get h() { return ++calls; } "
      "}] };");
  base::Value value;
  ASSERT_TRUE(ConvertFromScript(isolate(), Run("counted").ToLocalChecked(), &value));
  EXPECT_EQ(Json(value), R"({"g":1,"list":[{"h":2}]})");
  EXPECT_EQ(RunToString("String(calls)"), "2");
}

TEST_F(ValueAndTimeConverterTest, BuffersAndViewsBecomeBinaryCopiesOfTheBytesTheyCover) {
  // The subarray and the DataView start one byte into a longer buffer, so copying the whole buffer
  // instead of the covered part would bring in the neighbouring 0, 4 or 9.
  for (const char* source : {"new Uint8Array([1, 2, 3]).buffer", "new Uint8Array([0, 1, 2, 3, 4]).subarray(1, 4)",
                             "new DataView(new Uint8Array([9, 1, 2, 3]).buffer, 1)", "Buffer.from([1, 2, 3])"}) {
    base::Value value;
    ASSERT_TRUE(ConvertFromScript(isolate(), Run(source).ToLocalChecked(), &value)) << source;
    ASSERT_TRUE(value.is_blob()) << source;
    EXPECT_EQ(value.GetBlob(), (base::Value::BlobStorage{1, 2, 3})) << source;
  }
  // Inside other values, each view with its own bytes.
  base::Value value;
  ASSERT_TRUE(ConvertFromScript(
      isolate(), Run("[new Uint8Array([7, 8]).subarray(1), { e: new Uint16Array([258]) }]").ToLocalChecked(), &value));
  ASSERT_TRUE(value.is_list() && value.GetList().size() == 2u);
  EXPECT_EQ(value.GetList()[0].GetBlob(), (base::Value::BlobStorage{8}));
  // 258 is 0x0102, and on a little-endian machine its low byte 2 comes first in memory.
  EXPECT_EQ(*value.GetList()[1].GetDict().FindBlob("e"), (base::Value::BlobStorage{2, 1}));
}

TEST_F(ValueAndTimeConverterTest, RefusedValuesLeaveTheTargetUnchanged) {
  // The cycles run once through objects and once through arrays. nest(n) wraps 1 in n arrays, and
  // the last two throw from a getter and from a proxy trap while the object is being read.
  Run(R"(
    globalThis.cyclic = { inner: {} }; cyclic.inner.back = cyclic;
    globalThis.cyclicArray = [1]; cyclicArray.push([cyclicArray]);
    globalThis.nest = (depth) => { let v = 1; for (let i = 0; i < depth; ++i) v = [v]; return v; };
    globalThis.throwing = { get boom() { throw new Error('getter'); } };
    globalThis.trap = new Proxy({}, { ownKeys() { throw new Error('trap'); } });
  )");
  // Undefined and functions are refused at the top level, though inside an array they become null.
  // The source [throwing] shows that a failure further in refuses the whole value.
  for (const char* source : {"undefined", "(() => 1)", "Symbol('s')", "10n", "cyclic", "cyclicArray", "nest(101)",
                             "throwing", "[throwing]", "trap"}) {
    // A fresh marker for each source, so that a conversion which wrote part of its result before
    // failing would show.
    base::Value value("untouched");
    EXPECT_FALSE(ConvertFromScript(isolate(), Run(source).ToLocalChecked(), &value)) << source;
    EXPECT_EQ(Json(value), "\"untouched\"") << source;
  }
  // The getter's exception stays inside the conversion.
  v8::TryCatch try_catch(isolate());
  base::Value value;
  EXPECT_FALSE(ConvertFromScript(isolate(), Run("throwing").ToLocalChecked(), &value));
  // The TryCatch stands around the native call, so an exception left pending by the conversion
  // would be caught here.
  EXPECT_FALSE(try_catch.HasCaught());
  // The deepest nesting that still converts.
  EXPECT_TRUE(ConvertFromScript(isolate(), Run("nest(100)").ToLocalChecked(), &value));
}

TEST_F(ValueAndTimeConverterTest, DictionariesOnlyFromObjects) {
  base::Value::Dict dict;
  ASSERT_TRUE(ConvertFromScript(isolate(), Run("({ b: 2, a: 'x' })").ToLocalChecked(), &dict));
  EXPECT_EQ(Json(base::Value(dict.Clone())), R"({"a":"x","b":2})");
  // Arrays, functions and byte views are objects to script as well, yet none of them makes a
  // dictionary.
  for (const char* source : {"[1, 2]", "'text'", "3", "null", "new Uint8Array(2)", "(() => {})"}) {
    base::Value::Dict untouched;
    // The key set beforehand shows that a refusal neither clears nor replaces the target.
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
  // The keys come back sorted, as list, n, nested, and not in the order the source wrote them.
  EXPECT_EQ(RunToString("JSON.stringify(back)"),
            R"({"list":[1,2.5,"three",null,[false]],"n":-3,"nested":{"deep":{"text":"x"}}})");
  base::Value again;
  ASSERT_TRUE(ConvertFromScript(isolate(), Run("back").ToLocalChecked(), &again));
  EXPECT_EQ(value, again);
}

TEST_F(ValueAndTimeConverterTest, GenericValuesBecomeScriptValuesOfEveryKind) {
  base::Value::Dict dict;
  dict.Set("\xC3\xA9", "\xC3\xBC\xFF");  // a non-ASCII key; invalid UTF-8 becomes U+FFFD
  dict.Set("blob", base::Value::BlobStorage{1, 2, 255});
  dict.Set("empty", base::Value::List());
  base::Value::List list;
  list.Append(std::numeric_limits<int>::min());
  list.Append(-0.0);
  list.Append(0.1);
  list.Append(base::Value::Dict());
  list.Append(base::Value());
  dict.Set("list", std::move(list));
  SetGlobal("made", ConvertToScript(isolate(), base::Value(std::move(dict))));
  // Keys come out in the order of their UTF-8 bytes, so the accented one is last. JSON.stringify
  // prints -0 as 0, hence the separate Object.is check, and the last test makes sure an empty
  // dictionary is a plain object.
  EXPECT_EQ(RunToString(R"(JSON.stringify(Object.keys(made)) + ' ' + made['\u00e9'] + ' ' +
                           (made.blob instanceof ArrayBuffer) + new Uint8Array(made.blob).join() + ' ' +
                           JSON.stringify(made.list) + Object.is(made.list[1], -0) + ' ' +
                           (Object.getPrototypeOf(made.list[3]) === Object.prototype))"),
            "[\"blob\",\"empty\",\"list\",\"\u00e9\"] \u00fc\ufffd true1,2,255 [-2147483648,0,0.1,{},null]true true");
  // Records of the same keys share their shape, as literals do: the second is read like the first.
  base::Value::List records;
  for (int i = 0; i < 3; ++i) {
    base::Value::Dict record;
    record.Set("id", i);
    record.Set("name", "n" + std::to_string(i));
    records.Append(std::move(record));
  }
  SetGlobal("records", ConvertToScript(isolate(), base::Value(std::move(records))));
  EXPECT_EQ(RunToString("records.map((r) => r.id + r.name).join()"), "0n0,1n1,2n2");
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
    // The instanceof test is needed because an invalid Date is still a Date: the infinite times
    // must give one whose getTime() is NaN. One day before the epoch is -86400 seconds, or
    // -86400000 milliseconds.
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
  // Half a second before the epoch gives -0.5, so sign and fraction survive. The comparison can be
  // exact because doubles hold the expected values without rounding.
  for (const Case& c : cases) EXPECT_EQ(TimeToRecordSeconds(c.time), c.seconds) << c.time;

  // The null time and the epoch both write 0, and 0 reads back as the null time, so the two are
  // not told apart after a round trip.
  EXPECT_EQ(TimeFromRecordSeconds(0), base::Time());
  EXPECT_EQ(TimeFromRecordSeconds(1700000000), base::Time::UnixEpoch() + base::TimeDelta::FromSeconds(1700000000));
  // Far more seconds than a Time can hold give the maximum instead of overflowing.
  EXPECT_EQ(TimeFromRecordSeconds(1e300), base::Time::Max());
  EXPECT_EQ(TimeFromRecordSeconds(-std::numeric_limits<double>::infinity()), base::Time::Min());
}

}  // namespace
}  // namespace binding
