/*
 * Parses resource packs from JSON text and checks both lookups and refusals. A pack maps decimal
 * ids to strings and to data, where data is either plain text or an object holding base64. Parse
 * gives back a whole pack or a reason, so one bad entry refuses everything.
 */
#include "engine/ui/resource_pack.h"

#include <gtest/gtest.h>

#include <memory>

namespace ui {
namespace {

TEST(ResourcePack, ReadsStringsAndDataOfBothForms) {
  base::Expected<std::unique_ptr<ResourcePack>, std::string> parsed = ResourcePack::Parse(R"({
    // Comments and trailing commas are fine in hand-written packs.
    "strings": {"400": "120", "7": "caf\u00e9"},
    "data": {"10": "text bytes", "11": {"base64": "AAEC/w=="},},
  })");
  ASSERT_TRUE(parsed);
  std::unique_ptr<ResourcePack> pack = std::move(parsed).value();
  ASSERT_TRUE(pack);
  // Null means the id is unknown, so this assert guards the dereference below.
  ASSERT_TRUE(pack->FindString(400));
  EXPECT_EQ(*pack->FindString(400), u"120");
  EXPECT_EQ(*pack->FindString(7), u"caf\u00e9");
  EXPECT_EQ(pack->FindString(8), nullptr);
  ASSERT_TRUE(pack->FindData(10));
  EXPECT_EQ((*pack->FindData(10))->as_string_view(), "text bytes");
  ASSERT_TRUE(pack->FindData(11));
  // The explicit length 4 is needed because the bytes start with a zero, at which a plain C string
  // would end.
  EXPECT_EQ((*pack->FindData(11))->as_string_view(), std::string_view("\x00\x01\x02\xff", 4));
  EXPECT_EQ(pack->FindData(400), nullptr) << "strings and data have separate ids";
}

TEST(ResourcePack, RefusesMalformedPacksWholeAndSaysWhy) {
  const struct {
    const char* text;
    const char* reason;
  } cases[] = {
      {"[]", "not a JSON object"},
      {R"({"strings": []})", "\"strings\" is not an object"},
      {R"({"strings": {"x400": "a"}})", "bad string entry \"x400\""},
      {R"({"strings": {"400": 5}})", "bad string entry \"400\""},
      {R"({"data": []})", "\"data\" is not an object"},
      {R"({"data": {"1": 5}})", "bad data entry \"1\""},
      {R"({"data": {"1": {"base64": "***"}}})", "bad data entry \"1\""},
      {R"({"data": {"1": {"text": "a"}}})", "bad data entry \"1\""},
      {R"({"strings": {"1": "a"}, "data": {"x": "b"}})", "bad data entry \"x\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    base::Expected<std::unique_ptr<ResourcePack>, std::string> parsed = ResourcePack::Parse(c.text);
    // No partial pack is returned: the last row has good strings and is still refused for its
    // data.
    ASSERT_FALSE(parsed);
    EXPECT_EQ(c.reason, parsed.error());
  }
  // Text that is not JSON at all gives the reader's own reason.
  base::Expected<std::unique_ptr<ResourcePack>, std::string> not_json = ResourcePack::Parse("not json");
  ASSERT_FALSE(not_json);
  EXPECT_FALSE(not_json.error().empty());
  // An empty object is a valid pack: neither section is required.
  EXPECT_TRUE(ResourcePack::Parse("{}"));
}

}  // namespace
}  // namespace ui
