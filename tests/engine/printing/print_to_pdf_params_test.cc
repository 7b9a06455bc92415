/*
 * Checks how a print request becomes PDF parameters: fields left unset take defaults, and a number
 * out of range turns the whole result into an error string. The refused cases set little beyond
 * the field under test, so the expected text belongs to one check.
 */
#include "engine/printing/print_to_pdf_params.h"

#include <gtest/gtest.h>

namespace printing {
namespace {

TEST(PrintToPdfParamsTest, AnEmptyRequestTakesTheDefaults) {
  const net::Url url("file:///page.html");
  base::Expected<PrintToPdfParams, std::string> params = BuildPrintToPdfParams(url, {});
  ASSERT_TRUE(params.has_value());
  EXPECT_EQ(params.value().url, url);
  EXPECT_FALSE(params.value().landscape);
  EXPECT_EQ(params.value().scale, 1);
  EXPECT_EQ(params.value().paper_width, 8.5);
  EXPECT_EQ(params.value().paper_height, 11);
  EXPECT_EQ(params.value().margin_left, PrintToPdfParams::kDefaultMargin);
}

TEST(PrintToPdfParamsTest, NumbersOutsideTheirRangeAreRefusedWithTheReason) {
  struct Case {
    PrintToPdfRequest request;
    const char* error;
  };
  // Margins of 4 and 4.5 use up exactly the default width of 8.5, so a content area of zero is
  // already refused, not just a negative one.
  const Case cases[] = {
      {{.scale = 0.05}, "scale is outside [0.1 - 2] range"},
      {{.scale = 2.5}, "scale is outside [0.1 - 2] range"},
      {{.paper_width = 0}, "invalid paper size"},
      {{.paper_height = -1}, "invalid paper size"},
      {{.margin_top = -0.1}, "invalid margins"},
      {{.margin_left = 4, .margin_right = 4.5}, "content area is empty"},
      // Turned, the paper is 8.5 high.
      {{.landscape = true, .margin_top = 4, .margin_bottom = 4.5}, "content area is empty"},
  };
  for (const Case& c : cases) {
    base::Expected<PrintToPdfParams, std::string> params = BuildPrintToPdfParams(net::Url(), c.request);
    ASSERT_FALSE(params.has_value()) << c.error;
    EXPECT_EQ(params.error(), c.error);
  }
  // Turned, the paper is 11 wide, so margins of 5 and 5 leave 1; against the upright 8.5 the same
  // pair would be refused.
  EXPECT_TRUE(BuildPrintToPdfParams(net::Url(), {.landscape = true, .margin_left = 5, .margin_right = 5}).has_value());
}

}  // namespace
}  // namespace printing
