// Image arguments (an image object or the path of an image file) and images given back as image objects.

#include "src/common/api/image_converter.h"

#include <gtest/gtest.h>

#include <string>

#include "src/common/api/native_image_module.h"
#include "tests/support/binding_test_fixture.h"

namespace binding {
namespace {

class ImageConverterTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    if (HasFatalFailure()) return;
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    api::InitializeNativeImageModule(exports, v8::Undefined(isolate()), context(), nullptr);
    SetGlobal("exports", exports);
    Run("globalThis.nativeImage = exports.nativeImage;"
        "globalThis.png = `" KESTRANE_COMMON_API_TEST_DATA "/four_colours.png`;");
  }

  // A one-representation image that conversions must replace or keep.
  static gfx::Image Marker() {
    gfx::MultiScaleImage reps;
    reps.AddRepresentation(
        gfx::ImageRep(*gfx::Bitmap::Allocate(3, 3, gfx::ColorType::kBgra8888, gfx::AlphaType::kPremultiplied), 3.0f));
    return gfx::Image(reps);
  }
};

TEST_F(ImageConverterTest, ImageObjectsAndLoadablePathsConvertAndNothingElse) {
  const struct {
    const char* value;
    bool converts;
    const char* scales;  // of the image afterwards; "3" is the marker left as it was
  } cases[] = {
      {"null", true, "3"},       // converts, the image untouched
      {"undefined", true, "3"},  //
      {"png", true, "1"},
      {"nativeImage.createFromPath(png)", true, "1"},
      {"nativeImage.createEmpty()", true, ""},  // an image object converts even when empty
      {"''", false, "3"},                       // the empty path loads nothing
      {"'/no/such/image.png'", false, "3"},
      {"png + '.missing'", false, "3"},
      {"42", false, "3"},
      {"({})", false, "3"},
      {"new String(png)", false, "3"},
  };
  for (const auto& c : cases) {
    gfx::Image image = Marker();
    EXPECT_EQ(ConvertFromScript(isolate(), Run(c.value).ToLocalChecked(), &image), c.converts) << c.value;
    std::string scales;
    const gfx::MultiScaleImage reps = image.AsMultiScaleImage();
    for (const gfx::ImageRep& rep : reps.image_reps()) {
      scales += (scales.empty() ? "" : ",") + std::to_string(static_cast<int>(rep.scale()));
    }
    EXPECT_EQ(scales, c.scales) << c.value;
  }

  gfx::MultiScaleImage reps;
  ASSERT_TRUE(ConvertFromScript(isolate(), Run("png").ToLocalChecked(), &reps));
  ASSERT_EQ(reps.image_reps().size(), 1u);
  EXPECT_EQ(reps.image_reps()[0].bitmap().width(), 2u);
  EXPECT_FALSE(ConvertFromScript(isolate(), Run("'/no/such/image.png'").ToLocalChecked(), &reps));
  EXPECT_EQ(reps.image_reps().size(), 1u);
}

TEST_F(ImageConverterTest, AnImageGoesBackAsANewImageObjectEachTime) {
  const gfx::Image marker = Marker();
  SetGlobal("first", ConvertToScript(isolate(), marker));
  SetGlobal("second", ConvertToScript(isolate(), marker));
  EXPECT_EQ(RunToString("`${first !== second} ${first.getScaleFactors()} ${JSON.stringify(first.getSize(3))}`"),
            "true 3 {\"width\":1,\"height\":1}");
  SetGlobal("empty", ConvertToScript(isolate(), gfx::Image()));
  EXPECT_TRUE(RunToBool("empty.isEmpty()"));
}

}  // namespace
}  // namespace binding
