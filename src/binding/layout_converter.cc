/*
 * Turns the layout words a script writes into the view library's enum values. Each converter
 * passes its own name table to LookupEnumByName, which lowers the ASCII letters of the script's
 * text, searches the table and writes the target only on an exact match. The tables are constants,
 * so the converters share no changing state.
 */
#include "src/binding/layout_converter.h"

#include <array>

#include "src/binding/lookup_enum_by_name.h"

namespace binding {

namespace {

using views::FlexAllocationOrder;
using views::LayoutAlignment;
using views::LayoutOrientation;

// Names are written in lower case because the text is lowered before the search; an entry with a
// capital could never match.
constexpr std::array<EnumNameEntry, 2> kOrientations{{
    EnumName("horizontal", static_cast<int32_t>(LayoutOrientation::kHorizontal)),
    EnumName("vertical", static_cast<int32_t>(LayoutOrientation::kVertical)),
}};
static_assert(IsSortedByName(kOrientations));

// Kept in byte order of the names, as the binary search needs: a word added out of place stops the
// build at the assertion below.
constexpr std::array<EnumNameEntry, 5> kAlignments{{
    EnumName("baseline", static_cast<int32_t>(LayoutAlignment::kBaseline)),
    EnumName("center", static_cast<int32_t>(LayoutAlignment::kCenter)),
    EnumName("end", static_cast<int32_t>(LayoutAlignment::kEnd)),
    EnumName("start", static_cast<int32_t>(LayoutAlignment::kStart)),
    EnumName("stretch", static_cast<int32_t>(LayoutAlignment::kStretch)),
}};
static_assert(IsSortedByName(kAlignments));

constexpr std::array<EnumNameEntry, 2> kAllocationOrders{{
    EnumName("normal", static_cast<int32_t>(FlexAllocationOrder::kNormal)),
    EnumName("reverse", static_cast<int32_t>(FlexAllocationOrder::kReverse)),
}};
static_assert(IsSortedByName(kAllocationOrders));

}  // namespace

bool Converter<LayoutOrientation>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                              LayoutOrientation* out) {
  return LookupEnumByName(isolate, value, kOrientations, out, LowerCaseAscii());
}

// "CENTER" is lowered to "center" and gives kCenter; "center " with a trailing space matches
// nothing and leaves *out alone.
bool Converter<LayoutAlignment>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value, LayoutAlignment* out) {
  return LookupEnumByName(isolate, value, kAlignments, out, LowerCaseAscii());
}

bool Converter<FlexAllocationOrder>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                                FlexAllocationOrder* out) {
  return LookupEnumByName(isolate, value, kAllocationOrders, out, LowerCaseAscii());
}

}  // namespace binding
