/*
 * Checks a lookup that turns a script string into an enum value through a table of names sorted at
 * compile time. The static assertions fix what counts as sorted, and the runtime tests then search
 * such tables with exact names, near misses and values that are not strings. An optional transform
 * changes the script text before the search, not the table.
 */
#include "src/binding/lookup_enum_by_name.h"

#include <gtest/gtest.h>

#include <array>

#include "tests/support/binding_test_fixture.h"

namespace binding {
namespace {

enum class Source { kNone = -1, kKey = 0, kKeyboard = 1, kMouse = 2, kTouch = 3, kTouchMenu = 4, kAccent = 5 };

// "touch" sorts before "touchMenu" (a name before every longer name it begins); "\xC3\xA9" (é) sorts after
// every ASCII name, as bytes compare unsigned.
constexpr std::array<EnumNameEntry, 6> kSources{{
    EnumName("key", 0),
    EnumName("keyboard", 1),
    EnumName("mouse", 2),
    EnumName("touch", 3),
    EnumName("touchMenu", 4),
    EnumName("\xC3\xA9", 5),
}};
static_assert(IsSortedByName(kSources));

// Order must be strictly ascending: swapped names, equal names and a longer name ahead of its own
// prefix are each rejected, which keeps a match unambiguous.
constexpr std::array<EnumNameEntry, 2> kOutOfOrder{{EnumName("b", 0), EnumName("a", 1)}};
static_assert(!IsSortedByName(kOutOfOrder));
constexpr std::array<EnumNameEntry, 2> kDuplicate{{EnumName("a", 0), EnumName("a", 1)}};
static_assert(!IsSortedByName(kDuplicate));
constexpr std::array<EnumNameEntry, 2> kLongerFirst{{EnumName("ab", 0), EnumName("a", 1)}};
static_assert(!IsSortedByName(kLongerFirst));

using LookupEnumByNameTest = testing_support::BindingTest;

// A name must match in full length and in case, so the prefix 'keyb' and a 'mouse' followed by a
// zero character both fail. Values are not coerced either: a String object or an object whose
// toString gives 'mouse' is not a string.
TEST_F(LookupEnumByNameTest, FindsOnlyExactNames) {
  struct Case {
    const char* script_value;
    Source expected;  // kNone: not found, out value unchanged
  } cases[] = {
      {"'key'", Source::kKey},
      {"'keyboard'", Source::kKeyboard},
      {"'mouse'", Source::kMouse},
      {"'touch'", Source::kTouch},
      {"'touchMenu'", Source::kTouchMenu},
      {"'\\u00e9'", Source::kAccent},
      {"'keyb'", Source::kNone},
      {"'mouses'", Source::kNone},
      {"'Mouse'", Source::kNone},
      {"'touchmenu'", Source::kNone},
      {"'mouse\\0'", Source::kNone},
      {"' mouse'", Source::kNone},
      {"''", Source::kNone},
      {"'zzz'", Source::kNone},
      {"'a'", Source::kNone},
      {"2", Source::kNone},
      {"null", Source::kNone},
      {"undefined", Source::kNone},
      {"new String('mouse')", Source::kNone},
      {"['mouse']", Source::kNone},
      {"({ toString() { return 'mouse'; } })", Source::kNone},
  };
  for (const Case& c : cases) {
    v8::HandleScope scope(isolate());
    Source out = Source::kNone;
    bool found = LookupEnumByName(isolate(), Run(c.script_value).ToLocalChecked(), kSources, &out);
    EXPECT_EQ(found, c.expected != Source::kNone) << c.script_value;
    EXPECT_EQ(out, c.expected) << c.script_value;
  }
}

TEST_F(LookupEnumByNameTest, TransformRewritesTheScriptTextBeforeTheSearch) {
  constexpr std::array<EnumNameEntry, 3> kButtons{{EnumName("left", 0), EnumName("middle", 1), EnumName("right", 2)}};
  static_assert(IsSortedByName(kButtons));
  int32_t out = -1;
  EXPECT_TRUE(LookupEnumByName(isolate(), Run("'MiDDle'").ToLocalChecked(), kButtons, &out, LowerCaseAscii()));
  EXPECT_EQ(out, 1);
  // Resetting the value lets the last check cover both failed lookups: either of them writing to
  // it would change the -1.
  out = -1;
  EXPECT_FALSE(LookupEnumByName(isolate(), Run("'MiDDle'").ToLocalChecked(), kButtons, &out));
  // Only ASCII letters change: the dotted capital I is not an "i".
  EXPECT_FALSE(LookupEnumByName(isolate(), Run("'m\\u0130ddle'").ToLocalChecked(), kButtons, &out, LowerCaseAscii()));
  EXPECT_EQ(out, -1);
}

}  // namespace
}  // namespace binding
