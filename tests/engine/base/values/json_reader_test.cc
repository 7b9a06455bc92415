/*
 * Checks the JSON parser from text to Value tree, with strict reading as the default and options
 * that relax it. Reading gives an optional that is empty on failure, and a second entry point also
 * returns a message. The tests cover the nesting limit, invalid UTF-8, the split between ints and
 * doubles, the shape of the tree and the texts that only relaxed reading accepts.
 */
#include "engine/base/values/json_reader.h"

#include <gtest/gtest.h>

#include <string>

namespace base {
namespace {

std::string NestedArrays(size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// {"a":[{"a":[ ... ]}]} with `depth` containers in all.
std::string NestedMixed(size_t depth) {
  std::string open, close;
  for (size_t i = 0; i < depth; ++i) {
    // Even levels open an object and odd ones an array. The closing sign goes to the front of its
    // string, so a depth of 2 gives {"a":[1]}.
    open += i % 2 ? "[" : "{\"a\":";
    close.insert(0, i % 2 ? "]" : "}");
  }
  return open + "1" + close;
}

// The default limit is 200 containers, counting arrays and objects alike. The 1 inside the
// innermost container of the mixed text doesn't count as a level.
TEST(JSONReaderTest, NestingUpToTheLimitParsesAndOneMoreFails) {
  EXPECT_TRUE(JSONReader::Read(NestedArrays(200)));
  EXPECT_FALSE(JSONReader::Read(NestedArrays(201)));
  EXPECT_TRUE(JSONReader::Read(NestedMixed(200)));
  EXPECT_FALSE(JSONReader::Read(NestedMixed(201)));

  EXPECT_TRUE(JSONReader::Read(NestedArrays(5), JSON_PARSE_RFC, 5));
  EXPECT_FALSE(JSONReader::Read(NestedArrays(6), JSON_PARSE_RFC, 5));
  // With a limit of 0 a bare number still parses, but even an empty array is one level too deep.
  EXPECT_TRUE(JSONReader::Read("7", JSON_PARSE_RFC, 0));
  EXPECT_FALSE(JSONReader::Read("[]", JSON_PARSE_RFC, 0));

  auto result = JSONReader::ReadAndReturnValueWithError(NestedArrays(201));
  EXPECT_FALSE(result.value);
  // The message has to mention the limit, so that a reader can tell depth from a syntax error.
  EXPECT_NE(result.error_message.find("200"), std::string::npos) << result.error_message;
}

TEST(JSONReaderTest, HostileDepthIsRefusedWithoutExhaustingTheStack) {
  // Far deeper than any stack could recurse; only opening brackets, then the same closed.
  EXPECT_FALSE(JSONReader::Read(std::string(2'000'000, '[')));
  // These brackets are balanced, so depth is the only reason to refuse the text, unlike a run of
  // opening brackets that would fail anyway.
  EXPECT_FALSE(JSONReader::Read(NestedArrays(1'000'000)));
  EXPECT_FALSE(JSONReader::Read(NestedMixed(100'000)));
}

TEST(JSONReaderTest, InvalidUtf8FailsOrIsReplaced) {
  struct Case {
    const char* name;
    std::string input;     // inside a JSON string
    std::string replaced;  // the string's value with the replacement option
  };
  // U+FFFD, the replacement character, as UTF-8.
  const std::string kFFFD = "\xEF\xBF\xBD";
  // One replacement stands for the longest run of bytes that could have begun a valid character.
  // E2 82 is such a run and gives one. C0 can't begin a character and A0 can't follow ED, so in
  // those rows the bytes are replaced one by one. In the last row the quote isn't swallowed by the
  // unfinished sequence and still closes the string.
  const Case cases[] = {
      {"stray continuation byte", "a\x80z", "a" + kFFFD + "z"},
      {"invalid lead byte", "\xFF", kFFFD},
      {"truncated three-byte sequence", "\xE2\x82z", kFFFD + "z"},  // one maximal subpart
      {"overlong encoding", "\xC0\xAF", kFFFD + kFFFD},
      {"encoded surrogate", "\xED\xA0\x80", kFFFD + kFFFD + kFFFD},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},
      {"sequence cut by the quote", "ok\xF0\x9F\x98", "ok" + kFFFD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string json = "[\"" + c.input + "\"]";
    EXPECT_FALSE(JSONReader::Read(json));
    auto rfc = JSONReader::ReadAndReturnValueWithError(json);
    EXPECT_FALSE(rfc.error_message.empty());

    std::optional<Value> value = JSONReader::Read(json, JSON_REPLACE_INVALID_CHARACTERS);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->GetList()[0].GetString(), c.replaced);
  }

  // Valid multi-byte text is kept as it is, with or without the option; keys are checked as well.
  const std::string valid = "{\"caf\xC3\xA9\":\"\xF0\x9F\x98\x80 \xE2\x82\xAC\"}";
  // The braces turn the option into an int, because the list needs elements of one type.
  for (int options : {0, int{JSON_REPLACE_INVALID_CHARACTERS}}) {
    std::optional<Value> value = JSONReader::Read(valid, options);
    ASSERT_TRUE(value);
    EXPECT_EQ(*value->GetDict().FindString("caf\xC3\xA9"), "\xF0\x9F\x98\x80 \xE2\x82\xAC");
  }
  EXPECT_FALSE(JSONReader::Read("{\"k\xFF\":1}"));
  ASSERT_TRUE(JSONReader::Read("{\"k\xFF\":1}", JSON_REPLACE_INVALID_CHARACTERS));
  // The bad byte in the key has been replaced, so the lookup must use the replaced spelling.
  EXPECT_EQ(JSONReader::Read("{\"k\xFF\":1}", JSON_REPLACE_INVALID_CHARACTERS)->GetDict().FindInt("k" + kFFFD), 1);
}

// A number without a fraction or exponent becomes an int if it fits in 32 bits, so 2147483647 is
// an int and 2147483648 a double. 1.0 and 1e2 are doubles although they are whole.
TEST(JSONReaderTest, IntegersThatFitBecomeIntsAndOtherNumbersDoubles) {
  struct Case {
    const char* json;
    Value expected;
  };
  // The smallest int is written as -2147483647 - 1 because 2147483648 by itself doesn't fit in an
  // int.
  const Case cases[] = {
      {"0", Value(0)},
      {"-0", Value(0)},
      {"2147483647", Value(2147483647)},
      {"-2147483648", Value(-2147483647 - 1)},
      {"2147483648", Value(2147483648.0)},
      {"-2147483649", Value(-2147483649.0)},
      {"18446744073709551616", Value(18446744073709551616.0)},
      {"1.0", Value(1.0)},
      {"1e2", Value(100.0)},
      {"-0.25", Value(-0.25)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    std::optional<Value> value = JSONReader::Read(c.json);
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, c.expected);
  }
  EXPECT_FALSE(JSONReader::Read("1e400"));  // no infinities
}

TEST(JSONReaderTest, BuildsTheTree) {
  std::optional<Value> value =
      JSONReader::Read(R"({"files":{"b.js":{"size":3},"a.js":{"size":1,"offset":"0"}},"list":[true,null,"x"],)"
                       R"("dup":1,"dup":2})");
  ASSERT_TRUE(value);
  const Value::Dict& root = value->GetDict();
  const Value::Dict* files = root.FindDict("files");
  ASSERT_TRUE(files);
  ASSERT_EQ(files->size(), 2u);
  // Members are held in key order, not in the order of the text, where b.js comes first.
  EXPECT_EQ(files->begin()->first, "a.js");
  EXPECT_EQ(files->FindDict("a.js")->FindInt("size"), 1);
  // A quoted number stays a string.
  EXPECT_EQ(*files->FindDict("a.js")->FindString("offset"), "0");
  const Value::List* list = root.FindList("list");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[0], Value(true));
  EXPECT_TRUE((*list)[1].is_none());
  EXPECT_EQ((*list)[2], Value("x"));
  EXPECT_EQ(root.FindInt("dup"), 2);  // the last of a repeated key wins
}

// Relaxed reading allows a comma after the last element, both kinds of comment and a leading byte
// order mark. Commas, brackets and comment signs inside strings must survive untouched, and an
// escaped quote must not be taken for the end of its string.
TEST(JSONReaderTest, StrictTextRefusesWhatTheRelaxedOptionsAllow) {
  struct Case {
    const char* json;
    const char* equivalent;  // what the relaxed reading must equal
  };
  const Case cases[] = {
      {"[1,2,]", "[1,2]"},
      {"{\"a\":1,}", "{\"a\":1}"},
      {"[[1,],{\"b\":[],},]", "[[1],{\"b\":[]}]"},
      {"[1, /* , ] */ 2 , // ]\n]", "[1,2]"},
      {"\xEF\xBB\xBF{\"a\":true}", "{\"a\":true}"},
      {"/* header */ [\"a,]\", \"/* not a comment */\",]", "[\"a,]\",\"/* not a comment */\"]"},
      {"[\"\\\"\",]", "[\"\\\"\"]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_FALSE(JSONReader::Read(c.json));
    std::optional<Value> relaxed = JSONReader::Read(c.json, JSON_PARSE_RELAXED);
    ASSERT_TRUE(relaxed);
    // The strict reading is dereferenced unchecked, so the equivalent column must hold valid
    // strict JSON.
    EXPECT_EQ(*relaxed, *JSONReader::Read(c.equivalent));
  }
}

// Less obvious rows are the leading zero in [01], the escape for half of a surrogate pair and the
// raw tab inside a string.
TEST(JSONReaderTest, MalformedTextFailsWithAMessage) {
  for (const char* json : {"", " ", "[", "[1] x", "{\"a\" 1}", "{a:1}", "[01]", "'x'", "[1,,2]", "[,]", "{,}", "[1,,]",
                           "\"\\ud800\"", "\"tab\there\"", "nul", "[1,2,]"}) {
    SCOPED_TRACE(json);
    auto strict = JSONReader::ReadAndReturnValueWithError(json);
    EXPECT_FALSE(strict.value);
    EXPECT_FALSE(strict.error_message.empty());
  }
  // Relaxation never makes a missing element acceptable.
  for (const char* json : {"[,]", "{,}", "[1,,]", "[1,,2]", "[1 2]", "/* open"}) {
    SCOPED_TRACE(json);
    // One comma may follow an element, so "[1,]" would pass here, but "[,]" has no element before
    // its comma and "[1,,]" has one comma too many. An unclosed comment fails as well.
    EXPECT_FALSE(JSONReader::Read(json, JSON_PARSE_RELAXED));
  }
}

}  // namespace
}  // namespace base
