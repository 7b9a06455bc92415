// The system's text-rendering defaults are what fontconfig's configuration says. Each test runs in a process of
// its own, so fontconfig first reads the configuration the test names.

#include "engine/ui/gfx/font_render_params.h"

#include <gtest/gtest.h>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "tests/support/scoped_environment_variable.h"

namespace gfx {
namespace {

// Four of the edits, antialias, hinting, autohint and rgba, ask for the opposite of what the next
// test gets from an empty configuration, so a query that ignored the file would fail here. The
// embeddedbitmap and hintstyle edits name values that are also the defaults, so those two checks
// alone would not show that the file was read.
TEST(FontRenderParamsTest, TheConfigurationsEditsAreRead) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  const base::FilePath config = dir.GetPath().Append("fonts.conf");
  // The rules target the pattern, so they take effect when fontconfig substitutes into a font
  // request, and mode assign replaces a value instead of adding another beside it.
  ASSERT_TRUE(base::WriteFile(config, R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <match target="pattern">
    <edit name="antialias" mode="assign"><bool>false</bool></edit>
    <edit name="hinting" mode="assign"><bool>false</bool></edit>
    <edit name="autohint" mode="assign"><bool>true</bool></edit>
    <edit name="embeddedbitmap" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintfull</const></edit>
    <edit name="rgba" mode="assign"><const>vbgr</const></edit>
  </match>
</fontconfig>
)"));
  // The variable has to be set before the query, because fontconfig loads its configuration on
  // first use. The named local keeps it in place until the test ends.
  testing_support::ScopedEnvironmentVariable file("FONTCONFIG_FILE", config.value());
  const FontRenderParams params = QuerySystemFontRenderParams();
  EXPECT_FALSE(params.antialiasing);
  EXPECT_FALSE(params.hinting);
  EXPECT_TRUE(params.autohinter);
  EXPECT_TRUE(params.embedded_bitmaps);
  EXPECT_EQ(params.hint_style, FontRenderParams::HintStyle::kFull);
  EXPECT_EQ(params.subpixel_order, FontRenderParams::SubpixelOrder::kVbgr);
}

// The file exists and parses but holds no rule, so the machine's own font settings cannot leak
// into the result. With no rgba edit the subpixel order comes back as unknown, not as one of the
// real orders.
TEST(FontRenderParamsTest, AnEmptyConfigurationGivesFontconfigsDefaults) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  const base::FilePath config = dir.GetPath().Append("fonts.conf");
  ASSERT_TRUE(base::WriteFile(config, "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n"));
  testing_support::ScopedEnvironmentVariable file("FONTCONFIG_FILE", config.value());
  const FontRenderParams params = QuerySystemFontRenderParams();
  // fontconfig's own defaults: anti-aliased, fully hinted, no auto-hinter, embedded bitmaps used.
  EXPECT_TRUE(params.antialiasing);
  EXPECT_TRUE(params.hinting);
  EXPECT_FALSE(params.autohinter);
  EXPECT_TRUE(params.embedded_bitmaps);
  EXPECT_EQ(params.hint_style, FontRenderParams::HintStyle::kFull);
  EXPECT_EQ(params.subpixel_order, FontRenderParams::SubpixelOrder::kUnknown);
}

}  // namespace
}  // namespace gfx
