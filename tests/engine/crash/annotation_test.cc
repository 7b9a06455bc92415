/*
 * Checks how a fixed-capacity string annotation stores its value and when it enters the global
 * AnnotationList. The first test covers cutting at the capacity. The second follows one annotation
 * through empty, set, cleared and set again, counting its list entries at each stage, so its steps
 * depend on their order.
 */
#include "engine/crash/annotation.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/memory/no_destructor.h"

namespace crash {
namespace {

// Walks the whole list instead of stopping at the first match, so that a duplicate entry shows up
// as 2.
int CountInList(const Annotation* wanted) {
  int count = 0;
  for (const Annotation* annotation = AnnotationList::First(); annotation; annotation = annotation->next()) {
    count += annotation == wanted;
  }
  return count;
}

TEST(AnnotationTest, ValuesAreCutToTheCapacityByBytes) {
  static base::NoDestructor<StringAnnotation<4>> annotation("annotation-test-cut");
  annotation->Set("abcdef");
  EXPECT_EQ(annotation->value(), "abcd");
  EXPECT_EQ(annotation->size(), 4u);
  // A multi-byte character is cut in its middle: the buffer holds bytes, not characters.
  annotation->Set("ab\xc3\xa9\xc3\xa9");
  EXPECT_EQ(annotation->value(), "ab\xc3\xa9");
  annotation->Set("ab\xe2\x82\xac");
  // The input is five bytes, so the cut keeps two of the last character's three bytes.
  EXPECT_EQ(annotation->value(), "ab\xe2\x82");
  // SetSize is cut the same way.
  annotation->SetSize(1000);
  EXPECT_EQ(annotation->size(), 4u);
}

TEST(AnnotationTest, JoinsTheListOnceOnItsFirstValueAndStaysWhenCleared) {
  // The list keeps pointing at an annotation even after Clear, so the object must outlive the test
  // body.
  static base::NoDestructor<StringAnnotation<16>> annotation("annotation-test-list");
  EXPECT_EQ(CountInList(annotation.get()), 0);
  annotation->Set("");
  EXPECT_EQ(CountInList(annotation.get()), 0) << "an empty value does not register";

  annotation->Set("one");
  annotation->Set("two");
  EXPECT_EQ(CountInList(annotation.get()), 1);
  EXPECT_EQ(AnnotationList::FindSet("annotation-test-list"), annotation.get());

  annotation->Clear();
  EXPECT_EQ(CountInList(annotation.get()), 1);
  EXPECT_FALSE(annotation->is_set());
  // FindSet skips cleared entries, although the annotation is still linked.
  EXPECT_EQ(AnnotationList::FindSet("annotation-test-list"), nullptr);

  annotation->Set("three");
  EXPECT_EQ(CountInList(annotation.get()), 1);
  EXPECT_EQ(AnnotationList::FindSet("annotation-test-list")->value(), "three");
  EXPECT_EQ(annotation->kind(), Annotation::Kind::kString);
}

}  // namespace
}  // namespace crash
