#include "engine/ui/resource_pack.h"

#include <gtest/gtest.h>

#include <memory>

namespace ui {
namespace {

TEST(ResourcePack, ReadsStringsAndDataOfBothForms) {
  std::unique_ptr<ResourcePack> pack = ResourcePack::Parse(R"({
    // Comments and trailing commas are fine in hand-written packs.
    "strings": {"400": "120", "7": "caf\u00e9"},
    "data": {"10": "text bytes", "11": {"base64": "AAEC/w=="},},
  })",
                                                           "test");
  ASSERT_TRUE(pack);
  ASSERT_TRUE(pack->FindString(400));
  EXPECT_EQ(*pack->FindString(400), u"120");
  EXPECT_EQ(*pack->FindString(7), u"caf\u00e9");
  EXPECT_EQ(pack->FindString(8), nullptr);
  ASSERT_TRUE(pack->FindData(10));
  EXPECT_EQ((*pack->FindData(10))->as_string_view(), "text bytes");
  ASSERT_TRUE(pack->FindData(11));
  EXPECT_EQ((*pack->FindData(11))->as_string_view(), std::string_view("\x00\x01\x02\xff", 4));
  EXPECT_EQ(pack->FindData(400), nullptr) << "strings and data have separate ids";
}

TEST(ResourcePack, RefusesMalformedPacksWhole) {
  const char* const kMalformed[] = {
      "not json",
      "[]",
      R"({"strings": []})",
      R"({"strings": {"x400": "a"}})",
      R"({"strings": {"400": 5}})",
      R"({"data": {"1": 5}})",
      R"({"data": {"1": {"base64": "***"}}})",
      R"({"data": {"1": {"text": "a"}}})",
  };
  for (const char* text : kMalformed) EXPECT_FALSE(ResourcePack::Parse(text, "test")) << text;
  EXPECT_TRUE(ResourcePack::Parse("{}", "test"));
}

}  // namespace
}  // namespace ui
