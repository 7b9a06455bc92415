/*
 * Checks how values cross between V8 and C++ in both directions, by running short scripts on the
 * fixture's isolate and comparing what arrives. A table sends script values through the scalar and
 * string converters, and the later tests look at exact numbers, text encodings, handle kinds,
 * lists and string maps. Values bound for script are published with SetGlobal and judged by a
 * script expression. Values coming back are read with ConvertFromV8 into locals, several of which
 * hold earlier contents that show whether a refusal touched them or a success replaced them.
 */
#include "engine/gin/converter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/engine/gin/gin_test.h"

namespace gin {
namespace {

using ConverterTest = GinTest;

// Runs FromV8 on `value` with an output that holds `sentinel`; a refusal must leave the sentinel in place.
template <typename T>
bool Accepts(v8::Isolate* isolate, v8::Local<v8::Value> value, T sentinel) {
  // With sentinel 77, reading 1.5 as int32_t must return false and still leave 77, which catches a
  // converter that writes first and checks afterwards.
  T out = sentinel;
  bool accepted = ConvertFromV8(isolate, value, &out);
  if (!accepted) {
    // EXPECT is used because gtest's ASSERT macros return without a value, which does not compile
    // in a function returning bool.
    EXPECT_EQ(out, sentinel) << "a refused conversion changed its output";
  }
  return accepted;
}

// Conversion here means a check of kind and range, without JavaScript's coercions: '1' is no
// number, 1 is no bool, and wrapper objects such as new Number(1) are refused like other objects.
TEST_F(ConverterTest, EachConverterTakesOnlyItsOwnKindOfValue) {
  struct Case {
    const char* script;
    bool as_bool, as_int32, as_uint32, as_int64, as_uint64, as_double, as_string;
  };
  // The powers of two sit on range edges. 2 ** 31 is 2147483648, one above INT32_MAX, so int32
  // refuses it and uint32 takes it, while -(2 ** 31) is exactly INT32_MIN and fits. 2 ** 63 is one
  // above INT64_MAX and still fits uint64; 2 ** 64 is one above UINT64_MAX and is left to the
  // floating types. -0 passes as an integer, but 1.5, NaN and Infinity do not.
  const Case cases[] = {
      // script, then: bool, int32, uint32, int64, uint64, double and float, both string types
      {"true", true, false, false, false, false, false, false},
      {"1", false, true, true, true, true, true, false},
      {"'1'", false, false, false, false, false, false, true},
      {"''", false, false, false, false, false, false, true},
      {"-1", false, true, false, true, false, true, false},
      {"1.5", false, false, false, false, false, true, false},
      {"-0", false, true, true, true, true, true, false},
      {"2 ** 31", false, false, true, true, true, true, false},
      {"-(2 ** 31)", false, true, false, true, false, true, false},
      {"2 ** 32", false, false, false, true, true, true, false},
      {"2 ** 63", false, false, false, false, true, true, false},
      {"2 ** 64", false, false, false, false, false, true, false},
      {"NaN", false, false, false, false, false, true, false},
      {"Infinity", false, false, false, false, false, true, false},
      {"null", false, false, false, false, false, false, false},
      {"undefined", false, false, false, false, false, false, false},
      {"({})", false, false, false, false, false, false, false},
      {"[1]", false, false, false, false, false, false, false},
      {"new Number(1)", false, false, false, false, false, false, false},
      {"new String('a')", false, false, false, false, false, false, false},
      {"new Boolean(true)", false, false, false, false, false, false, false},
      {"1n", false, false, false, false, false, false, false},
      {"Symbol('a')", false, false, false, false, false, false, false},
  };
  for (const Case& c : cases) {
    // The rows share the same EXPECT lines, so the trace is what names the failing script.
    SCOPED_TRACE(c.script);
    // A scope per row releases that row's handles before the next script runs.
    v8::HandleScope scope(isolate());
    // ToLocalChecked aborts the process on an empty result, so a script in the table must not
    // throw.
    v8::Local<v8::Value> value = Run(c.script).ToLocalChecked();
    EXPECT_EQ(Accepts<bool>(isolate(), value, false), c.as_bool);
    EXPECT_EQ(Accepts<int32_t>(isolate(), value, 77), c.as_int32);
    EXPECT_EQ(Accepts<uint32_t>(isolate(), value, 77), c.as_uint32);
    EXPECT_EQ(Accepts<int64_t>(isolate(), value, 77), c.as_int64);
    EXPECT_EQ(Accepts<uint64_t>(isolate(), value, 77), c.as_uint64);
    EXPECT_EQ(Accepts<double>(isolate(), value, 77), c.as_double);
    // float shares double's column: it has to accept the same values even where it would round
    // them. The output is compared just after a refusal, so the NaN row never compares NaN with
    // the sentinel.
    EXPECT_EQ(Accepts<float>(isolate(), value, 77), c.as_double);
    EXPECT_EQ(Accepts<std::string>(isolate(), value, "unchanged"), c.as_string);
    EXPECT_EQ(Accepts<std::u16string>(isolate(), value, u"unchanged"), c.as_string);
  }
}

TEST_F(ConverterTest, NumbersReadBackExactly) {
  int32_t i32 = 0;
  // The parentheses are required, since JavaScript rejects a unary minus directly before the base
  // of ** as a syntax error.
  ASSERT_TRUE(ConvertFromV8(isolate(), Run("-(2 ** 31)").ToLocalChecked(), &i32));
  EXPECT_EQ(i32, INT32_MIN);
  uint32_t u32 = 0;
  ASSERT_TRUE(ConvertFromV8(isolate(), Run("2 ** 32 - 1").ToLocalChecked(), &u32));
  EXPECT_EQ(u32, UINT32_MAX);
  int64_t i64 = 0;
  // Doubles hold every integer up to a magnitude of 2 ** 53, so -9007199254740992 arrives without
  // rounding.
  ASSERT_TRUE(ConvertFromV8(isolate(), Run("-(2 ** 53)").ToLocalChecked(), &i64));
  EXPECT_EQ(i64, -(int64_t{1} << 53));
  uint64_t u64 = 0;
  // A power of two is exact in a double, but this one is past INT64_MAX, so a route through a
  // signed 64-bit integer would not preserve it.
  ASSERT_TRUE(ConvertFromV8(isolate(), Run("2 ** 63").ToLocalChecked(), &u64));
  EXPECT_EQ(u64, uint64_t{1} << 63);
  // Starting from 5 makes sure that the 0 below was written by the conversion.
  int32_t negative_zero = 5;
  ASSERT_TRUE(ConvertFromV8(isolate(), Run("-0").ToLocalChecked(), &negative_zero));
  EXPECT_EQ(negative_zero, 0);

  // 4000000000 is above INT32_MAX; passed through a signed 32-bit integer it would reach the
  // script as -294967296.
  SetGlobal("big", ConvertToV8(isolate(), uint32_t{4000000000u}));
  EXPECT_TRUE(RunToBool("big === 4000000000"));
  // -(2 ** 40) does not fit in 32 bits, so this fails if the value is narrowed on its way out.
  SetGlobal("wide", ConvertToV8(isolate(), int64_t{-(int64_t{1} << 40)}));
  EXPECT_TRUE(RunToBool("wide === -(2 ** 40)"));
}

TEST_F(ConverterTest, StringsKeepEveryCharacterBothWays) {
  // Two-byte characters, a character outside the basic plane and an embedded NUL.
  const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" + std::string(1, '\0') + "z";
  // The same text is 12 bytes in UTF-8 and 7 units in UTF-16, where U+1F600 takes a surrogate
  // pair. The NUL is appended as a counted string because a string built from a plain literal
  // would end at it.
  const std::u16string utf16 = u"a\u00e9\u20ac\U0001F600" + std::u16string(1, u'\0') + u"z";
  SetGlobal("fromUtf8", ConvertToV8(isolate(), utf8));
  SetGlobal("fromUtf16", ConvertToV8(isolate(), utf16));
  // The doubled backslashes leave the escapes for the script parser to decode, so the expected
  // text does not depend on the conversion under test.
  EXPECT_TRUE(RunToBool("fromUtf8 === 'a\\u00e9\\u20ac\\u{1F600}\\0z' && fromUtf8 === fromUtf16"));

  v8::Local<v8::Value> script_text = Run("'a\\u00e9\\u20ac\\u{1F600}\\0z'").ToLocalChecked();
  std::string back8;
  std::u16string back16;
  ASSERT_TRUE(ConvertFromV8(isolate(), script_text, &back8));
  ASSERT_TRUE(ConvertFromV8(isolate(), script_text, &back16));
  EXPECT_EQ(back8, utf8);
  EXPECT_EQ(back16, utf16);
  // V8ToString returns the text itself with no success flag, and must agree with ConvertFromV8.
  EXPECT_EQ(V8ToString(isolate(), script_text), utf8);
  EXPECT_EQ(V8ToString(isolate(), Run("42").ToLocalChecked()), "");

  // A lone surrogate cannot be UTF-8; it reads as U+FFFD rather than as invalid bytes.
  std::string lone;
  ASSERT_TRUE(ConvertFromV8(isolate(), Run("'\\ud800'").ToLocalChecked(), &lone));
  // These three bytes are U+FFFD in UTF-8. The conversion succeeds, so a caller is not told that a
  // character was replaced.
  EXPECT_EQ(lone, "\xEF\xBF\xBD");
}

// Each handle type is tried with a value of its kind and, apart from v8::Value, with one that is
// not. Functions and arrays are objects too, so they pass as v8::Object, while a primitive string
// does not.
TEST_F(ConverterTest, HandlesAreCheckedForTheirKind) {
  v8::Local<v8::Value> function = Run("(function() {})").ToLocalChecked();
  v8::Local<v8::Value> object = Run("({})").ToLocalChecked();
  v8::Local<v8::Value> array = Run("[]").ToLocalChecked();
  v8::Local<v8::Value> promise = Run("Promise.resolve()").ToLocalChecked();
  v8::Local<v8::Value> view = Run("new Uint8Array(2)").ToLocalChecked();
  v8::Local<v8::Value> text = Run("'x'").ToLocalChecked();
  // Made through the API because script has no syntax that creates an External.
  v8::Local<v8::Value> external = v8::External::New(isolate(), nullptr);

  v8::Local<v8::Object> as_object;
  EXPECT_TRUE(ConvertFromV8(isolate(), function, &as_object));
  EXPECT_TRUE(ConvertFromV8(isolate(), array, &as_object));
  EXPECT_FALSE(ConvertFromV8(isolate(), text, &as_object));
  v8::Local<v8::Function> as_function;
  EXPECT_TRUE(ConvertFromV8(isolate(), function, &as_function));
  EXPECT_FALSE(ConvertFromV8(isolate(), object, &as_function));
  v8::Local<v8::Array> as_array;
  EXPECT_TRUE(ConvertFromV8(isolate(), array, &as_array));
  EXPECT_FALSE(ConvertFromV8(isolate(), object, &as_array));
  v8::Local<v8::Promise> as_promise;
  EXPECT_TRUE(ConvertFromV8(isolate(), promise, &as_promise));
  EXPECT_FALSE(ConvertFromV8(isolate(), object, &as_promise));
  v8::Local<v8::ArrayBufferView> as_view;
  EXPECT_TRUE(ConvertFromV8(isolate(), view, &as_view));
  EXPECT_FALSE(ConvertFromV8(isolate(), array, &as_view));
  v8::Local<v8::String> as_string;
  EXPECT_TRUE(ConvertFromV8(isolate(), text, &as_string));
  EXPECT_FALSE(ConvertFromV8(isolate(), object, &as_string));
  v8::Local<v8::External> as_external;
  EXPECT_TRUE(ConvertFromV8(isolate(), external, &as_external));
  EXPECT_FALSE(ConvertFromV8(isolate(), object, &as_external));
  // v8::Value asks for no particular kind, so even undefined converts.
  v8::Local<v8::Value> as_value;
  EXPECT_TRUE(ConvertFromV8(isolate(), Run("undefined").ToLocalChecked(), &as_value));
}

TEST_F(ConverterTest, ListsComeOnlyFromArraysWhoseEveryElementConverts) {
  std::vector<int32_t> numbers = {9};
  // An array-like object with a length is not enough; the value has to be a real array.
  EXPECT_FALSE(ConvertFromV8(isolate(), Run("({0: 1, length: 1})").ToLocalChecked(), &numbers));
  // The first element converts and the second does not, yet the list must still be {9} afterwards.
  // Elements therefore cannot be written straight into the caller's vector.
  EXPECT_FALSE(ConvertFromV8(isolate(), Run("[1, '2', 3]").ToLocalChecked(), &numbers));
  EXPECT_EQ(numbers, std::vector<int32_t>{9});
  // Success replaces the old contents instead of appending, so 9 is gone.
  ASSERT_TRUE(ConvertFromV8(isolate(), Run("[1, 2, 3]").ToLocalChecked(), &numbers));
  EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 3}));
  // Holes read as undefined, which no number converter takes.
  EXPECT_FALSE(ConvertFromV8(isolate(), Run("[1, , 3]").ToLocalChecked(), &numbers));

  std::vector<std::vector<std::string>> nested;
  // The element converter is itself a list converter here, and the empty inner list keeps its
  // place.
  ASSERT_TRUE(ConvertFromV8(isolate(), Run("[['a'], [], ['b', 'c']]").ToLocalChecked(), &nested));
  EXPECT_EQ(nested, (std::vector<std::vector<std::string>>{{"a"}, {}, {"b", "c"}}));

  SetGlobal("list", ConvertToV8(isolate(), std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(RunToString("Array.isArray(list) && list.join('|')"), "x|y");
}

TEST_F(ConverterTest, StringMapsCrossAsPlainObjects) {
  std::map<std::string, std::string> annotations = {{"prod", "Kestrane"}, {"ver", "1.0"}};
  SetGlobal("annotations", ConvertToV8(isolate(), annotations));
  // std::map iterates in key order and the object keeps insertion order, so the JSON text is
  // predictable: prod, then ver.
  EXPECT_EQ(RunToString("JSON.stringify(annotations)"), R"({"prod":"Kestrane","ver":"1.0"})");

  // The old entry has to disappear on success, which shows that the map is replaced and not merged
  // into.
  std::map<std::string, std::string> read = {{"old", "entry"}};
  // Inherited and non-enumerable keys are not part of the map; symbols are skipped.
  v8::Local<v8::Value> object = Run(R"(
      const o = Object.create({inherited: 'no'});
      o.b = '2'; o.a = '1'; o[Symbol('s')] = 'no';
      Object.defineProperty(o, 'hidden', {value: 'no', enumerable: false});
      o)")
                                    .ToLocalChecked();
  ASSERT_TRUE(ConvertFromV8(isolate(), object, &read));
  EXPECT_EQ(read, (std::map<std::string, std::string>{{"a", "1"}, {"b", "2"}}));
  // One value that is not a string refuses the whole object, and the two entries read before stay,
  // as the size check at the end confirms.
  EXPECT_FALSE(ConvertFromV8(isolate(), Run("({a: '1', b: 2})").ToLocalChecked(), &read));
  EXPECT_FALSE(ConvertFromV8(isolate(), Run("'a'").ToLocalChecked(), &read));
  EXPECT_EQ(read.size(), 2u);
}

// Lists and maps of handles keep the handles in the caller's scope: handles made after the conversion must not
// take their slots.
TEST_F(ConverterTest, ListsAndMapsOfHandlesStayUsableAfterTheConversion) {
  v8::HandleScope scope(isolate());
  std::vector<v8::Local<v8::Object>> list;
  std::map<std::string, v8::Local<v8::Object>> map;
  ASSERT_TRUE(ConvertFromV8(isolate(), Run("[{ n: 1 }, { n: 2 }]").ToLocalChecked(), &list));
  ASSERT_TRUE(ConvertFromV8(isolate(), Run("({ a: { n: 3 }, b: { n: 4 } })").ToLocalChecked(), &map));
  // V8 reuses the slots of a closed handle scope. Had the conversion left its results in an inner
  // scope, these 64 numbers would overwrite them and the objects below would turn into numbers.
  for (int i = 0; i < 64; ++i) v8::Number::New(isolate(), -i);

  // The list gives n = 1 and 2, then the map adds 3 and 4 in key order, which fixes the expected
  // string.
  std::vector<v8::Local<v8::Object>> objects = list;
  for (const auto& [key, object] : map) objects.push_back(object);
  SetGlobal("objects", ConvertToV8(isolate(), objects));
  EXPECT_EQ(RunToString("objects.map((o) => o.n).join(',')"), "1,2,3,4");
}

}  // namespace
}  // namespace gin
