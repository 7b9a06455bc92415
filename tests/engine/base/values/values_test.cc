/*
 * Pins down how Value and its Dict and List containers store, find, compare, copy and give up
 * data. The tests mostly fill a Dict through Set, whose returned pointer leads to the stored
 * value, and read it back through the Find family, where a miss is an empty optional or a null
 * pointer. Nested containers go in by move, and a second copy is made with an explicit Clone. The
 * death test at the end covers the other contract: a getter of the wrong type, or an index past
 * the end, stops the process instead of reporting a miss.
 */
#include "engine/base/values/values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace base {
namespace {

// Walks the dict in its own iteration order and sorts nothing, so the result shows that order to
// the test.
std::vector<std::string> KeysOf(const Value::Dict& dict) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : dict) keys.push_back(key);
  return keys;
}

TEST(ValuesTest, DictKeysIterateInAscendingByteOrder) {
  Value::Dict dict;
  // Upper case sorts before lower case, a prefix before its extensions, and bytes above 0x7F after ASCII.
  for (const char* key : {"b", "\xC3\xA9t\xC3\xA9", "a", "B", "ab", "", "z"}) dict.Set(key, 1);
  EXPECT_EQ(KeysOf(dict), (std::vector<std::string>{"", "B", "a", "ab", "b", "z", "\xC3\xA9t\xC3\xA9"}));

  // "aa" goes in last and still has to come out between "a" and "b": position follows from the
  // key, not from the time of insertion.
  dict.Remove("ab");
  dict.Set("aa", 2);
  EXPECT_EQ(KeysOf(dict), (std::vector<std::string>{"", "B", "a", "aa", "b", "z", "\xC3\xA9t\xC3\xA9"}));
}

TEST(ValuesTest, TypedFindersAnswerOnlyForTheirType) {
  Value::Dict dict;
  dict.Set("flag", true);
  dict.Set("count", 7);
  dict.Set("ratio", 0.5);
  dict.Set("name", "pelk");
  dict.Set("child", Value::Dict());
  dict.Set("items", Value::List());
  dict.Set("bytes", Value::BlobStorage{1, 2});
  // A stored none value counts as present. Find returns a pointer to it below, while "absent"
  // gives null.
  dict.Set("nothing", Value());

  EXPECT_EQ(dict.FindBool("flag"), true);
  EXPECT_EQ(dict.FindInt("count"), 7);
  EXPECT_EQ(dict.FindDouble("ratio"), 0.5);
  // A whole number is also a double; a double is never an int.
  EXPECT_EQ(dict.FindDouble("count"), 7.0);
  EXPECT_EQ(dict.FindInt("ratio"), std::nullopt);
  // The ASSERT ends the test before the next line could dereference a null pointer.
  ASSERT_TRUE(dict.FindString("name"));
  EXPECT_EQ(*dict.FindString("name"), "pelk");
  EXPECT_TRUE(dict.FindDict("child"));
  EXPECT_TRUE(dict.FindList("items"));
  ASSERT_TRUE(dict.FindBlob("bytes"));
  EXPECT_EQ(dict.FindBlob("bytes")->size(), 2u);
  ASSERT_TRUE(dict.Find("nothing"));
  EXPECT_TRUE(dict.Find("nothing")->is_none());

  // A present key of another type looks the same as an absent one to a typed finder; Find tells
  // the two apart.
  EXPECT_EQ(dict.FindBool("count"), std::nullopt);
  EXPECT_EQ(dict.FindInt("name"), std::nullopt);
  EXPECT_FALSE(dict.FindString("count"));
  EXPECT_FALSE(dict.FindDict("items"));
  EXPECT_FALSE(dict.FindList("child"));
  EXPECT_FALSE(dict.Find("absent"));
  EXPECT_EQ(dict.FindInt("absent"), std::nullopt);
}

TEST(ValuesTest, SetReplacesAndKeepsEarlierPointersValid) {
  Value::Dict dict;
  Value* first = dict.Set("first", 1);
  // The hundred insertions make the dict grow. Storage that moved its elements while growing would
  // leave `first` dangling.
  for (int i = 0; i < 100; ++i) dict.Set("key" + std::to_string(i), i);
  EXPECT_EQ(first->GetInt(), 1);

  Value* replaced = dict.Set("first", "text");
  EXPECT_EQ(replaced, first);
  // "key0" to "key99" and "first" make 101, so the replacement added no entry.
  EXPECT_EQ(dict.size(), 101u);
  EXPECT_EQ(*dict.FindString("first"), "text");

  // The new value may come from inside the one it replaces.
  dict.Set("parent", Value::Dict())->GetDict().Set("child", "kept");
  // The argument refers into the very dict that Set overwrites, so the string has to be moved out
  // before the old value is destroyed.
  dict.Set("parent", std::move(*dict.FindDict("parent")->Find("child")));
  EXPECT_EQ(*dict.FindString("parent"), "kept");

  std::optional<Value> extracted = dict.Extract("first");
  ASSERT_TRUE(extracted);
  EXPECT_EQ(extracted->GetString(), "text");
  EXPECT_FALSE(dict.contains("first"));
  EXPECT_FALSE(dict.Remove("first"));
  EXPECT_FALSE(dict.Extract("first"));
}

TEST(ValuesTest, EqualityComparesTypesAndContentsDeeply) {
  EXPECT_EQ(Value(1), Value(1));
  EXPECT_NE(Value(1), Value(1.0));  // an integer never equals a double
  EXPECT_NE(Value(true), Value(1));
  EXPECT_NE(Value(""), Value());
  EXPECT_EQ(Value(Value::Type::LIST), Value(Value::List()));

  // Builds {"list": [{"leaf": leaf}, "x"]}, so two results can differ only in an integer inside a
  // dict inside a list.
  auto make = [](int leaf) {
    Value::Dict inner;
    inner.Set("leaf", leaf);
    Value::List list;
    list.Append(std::move(inner));
    list.Append("x");
    Value::Dict outer;
    outer.Set("list", std::move(list));
    return outer;
  };
  EXPECT_EQ(make(1), make(1));
  EXPECT_NE(make(1), make(2));

  Value::Dict bigger = make(1);
  // A key that holds none still makes the dicts unequal; it is not treated as missing.
  bigger.Set("extra", Value());
  EXPECT_NE(make(1), bigger);
}

TEST(ValuesTest, CloneIsDeepAndIndependent) {
  Value::Dict original;
  original.Set("child", Value::Dict())->GetDict().Set("n", 1);
  original.Set("list", Value::List())->GetList().Append(2);

  Value::Dict copy = original.Clone();
  EXPECT_EQ(copy, original);
  // Both nested containers are changed through the copy. The original keeps n at 1 and one list
  // element, which a shallow copy would not.
  copy.FindDict("child")->Set("n", 5);
  copy.FindList("list")->Append(3);
  EXPECT_EQ(original.FindDict("child")->FindInt("n"), 1);
  EXPECT_EQ(original.FindList("list")->size(), 1u);
  EXPECT_NE(copy, original);

  Value blob(Value::BlobStorage{9, 8, 7});
  EXPECT_EQ(blob.Clone(), blob);
}

TEST(ValuesTest, ListKeepsOrderAndErases) {
  Value::List list;
  list.Append(1);
  list.Append("two");
  list.Append(3.5);
  list.Append(false);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[1].GetString(), "two");

  // erase returns the position after the removed element: with "two" gone from index 1, that is
  // 3.5.
  auto next = list.erase(list.begin() + 1);
  EXPECT_EQ(next->GetDouble(), 3.5);
  std::vector<Value::Type> types;
  for (const Value& value : list) types.push_back(value.type());
  EXPECT_EQ(types, (std::vector<Value::Type>{Value::Type::INTEGER, Value::Type::DOUBLE, Value::Type::BOOLEAN}));
}

TEST(ValuesTest, TakeMovesContentsOut) {
  Value value(std::string(100, 'x'));
  std::string taken = std::move(value).TakeString();
  EXPECT_EQ(taken.size(), 100u);

  Value::Dict dict;
  dict.Set("a", 1);
  Value holder(std::move(dict));
  Value::Dict back = std::move(holder).TakeDict();
  EXPECT_EQ(back.FindInt("a"), 1);
}

TEST(ValuesTest, DebugStringShowsEveryType) {
  Value::Dict dict;
  dict.Set("b", Value::BlobStorage{1, 2, 3});
  dict.Set("d", 1.5);
  dict.Set("i", 2);
  dict.Set("s", "q\"uote");
  dict.Set("n", Value());
  const std::string text = dict.DebugString();
  // Searching for fragments leaves layout and key order open; the whole text is printed when a
  // fragment is not found.
  EXPECT_NE(text.find("<binary: 3 bytes>"), std::string::npos) << text;
  EXPECT_NE(text.find("1.5"), std::string::npos) << text;
  EXPECT_NE(text.find("q\\\"uote"), std::string::npos) << text;
  EXPECT_NE(text.find("null"), std::string::npos) << text;
}

TEST(ValuesDeathTest, GettingTheWrongTypeIsACheck) {
  Value text("not a number");
  EXPECT_DEATH(text.GetInt(), "value is string, not integer");
  Value::List list;
  // The list is empty, so index 0 is already out of range. The empty pattern accepts any message,
  // so just the death itself is checked.
  EXPECT_DEATH(list[0], "");
}

}  // namespace
}  // namespace base
