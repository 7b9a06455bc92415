/*
 * Checks the way from a Value tree to JSON text, compact or pretty-printed, and back through the
 * reader. Writing reports failure through its return value when the tree holds a blob, a number
 * that isn't finite or too many levels. Invalid UTF-8 is no failure; it is replaced in the output.
 */
#include "engine/base/values/json_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/base/values/json_reader.h"

namespace base {
namespace {

// Despite its name this doesn't stop the test: a failed write is reported and the text is returned
// as it is. ASSERT can't be used in a function that returns a value.
std::string WriteOrDie(const Value& value, int options = JSONWriter::OPTIONS_NONE) {
  std::string json;
  EXPECT_TRUE(JSONWriter::WriteWithOptions(value, options, &json));
  return json;
}

TEST(JSONWriterTest, WritesCompactTextWithSortedKeys) {
  Value::Dict dict;
  dict.Set("zeta", 1);
  dict.Set("alpha", Value::List());
  dict.FindList("alpha")->Append(1.0);
  dict.FindList("alpha")->Append(0.1);
  dict.FindList("alpha")->Append(-3);
  dict.Set("mid", Value::Dict());
  dict.Set("text", "line\n\"q\" \xC3\xA9");
  dict.Set("none", Value());
  dict.Set("yes", true);
  // Keys come out sorted whatever the order of the Set calls. The double 1.0 keeps its ".0", and
  // the two bytes of the accented letter are written unescaped; they stand in an ordinary literal
  // because a raw one wouldn't interpret \xC3.
  EXPECT_EQ(WriteOrDie(Value(std::move(dict))), R"({"alpha":[1.0,0.1,-3],"mid":{},"none":null,"text":"line\n\"q\" )"
                                                "\xC3\xA9"
                                                R"(","yes":true,"zeta":1})");
}

TEST(JSONWriterTest, PrettyPrintPutsOneItemPerLine) {
  Value::Dict dict;
  dict.Set("b", Value::List());
  dict.FindList("b")->Append(1);
  dict.Set("a", "x");
  // The indent is two spaces a level, a space follows the colon and the text ends with a newline.
  EXPECT_EQ(WriteOrDie(Value(std::move(dict)), JSONWriter::OPTIONS_PRETTY_PRINT),
            "{\n  \"a\": \"x\",\n  \"b\": [\n    1\n  ]\n}\n");
}

TEST(JSONWriterTest, RoundTripKeepsIntsAndDoublesApart) {
  Value::List list;
  list.Append(3);
  list.Append(3.0);
  list.Append(1e300);
  list.Append(-2147483647 - 1);
  // This double needs 17 significant digits; written as 0.3 it would read back as a different
  // number.
  list.Append(0.30000000000000004);
  const Value original(std::move(list));
  std::optional<Value> back = JSONReader::Read(WriteOrDie(original));
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, original);
}

TEST(JSONWriterTest, RefusesWhatJSONCannotHold) {
  // Starting with old text shows that a failed write clears the output.
  std::string json = "stale";
  EXPECT_FALSE(JSONWriter::Write(Value(Value::BlobStorage{1}), &json));
  EXPECT_TRUE(json.empty());
  EXPECT_FALSE(JSONWriter::Write(Value(std::numeric_limits<double>::infinity()), &json));
  EXPECT_FALSE(JSONWriter::Write(Value(std::nan("")), &json));

  Value::Dict nested_blob;
  nested_blob.Set("inner", Value::List());
  // Even an empty blob, one level down in a list, makes the whole write fail.
  nested_blob.FindList("inner")->Append(Value(Value::BlobStorage{}));
  EXPECT_FALSE(JSONWriter::Write(Value(std::move(nested_blob)), &json));
}

TEST(JSONWriterTest, NestingBeyondTheLimitFails) {
  // The start value is already one list and the loop wraps it depth - 1 times, so nested(3) gives
  // [[[]]].
  auto nested = [](int depth) {
    Value value(Value::Type::LIST);
    for (int i = 1; i < depth; ++i) {
      Value::List outer;
      outer.Append(std::move(value));
      value = Value(std::move(outer));
    }
    return value;
  };
  std::string json;
  EXPECT_TRUE(JSONWriter::Write(nested(200), &json));
  EXPECT_EQ(json, std::string(200, '[') + std::string(200, ']'));
  // The default limit equals the reader's, so text written at the full depth can be read again.
  EXPECT_FALSE(JSONWriter::Write(nested(201), &json));
  EXPECT_TRUE(JSONWriter::Write(nested(3), &json, 3));
  EXPECT_FALSE(JSONWriter::Write(nested(4), &json, 3));
}

TEST(JSONWriterTest, InvalidUtf8InStringsIsReplaced) {
  std::string json;
  ASSERT_TRUE(JSONWriter::Write(Value("a\xFFz"), &json));
  EXPECT_EQ(json, "\"a\xEF\xBF\xBDz\"");
}

}  // namespace
}  // namespace base
