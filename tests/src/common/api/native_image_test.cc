/*
 * Exercises image objects from both sides: scripts create, resize, crop and export them through
 * `nativeImage`, and C++ code converts script values, loads files and asks for icon handles. The
 * fixture installs the module and a few script helpers, and most tests are tables of script
 * snippets with the expected text or error. Pixels are compared as raw bytes against a small known
 * picture, so a change in channel order or alpha handling shows up. The icon tests change or
 * delete files between calls to show what is remembered. Readiness query and supported scales are
 * set outside the fixture, so the test that changes them puts them back.
 */
#include "src/common/api/native_image.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/files/file_util.h"
#include "engine/base/files/scoped_temp_dir.h"
#include "engine/ui/resource_scale_factor.h"
#include "engine/win/icon.h"
#include "src/binding/structured_clone.h"
#include "src/common/api/native_image_module.h"
#include "src/runtime/application_readiness.h"
#include "tests/support/archive_test_util.h"
#include "tests/support/binding_test_fixture.h"
#include "tests/support/icon_file_builder.h"

namespace api {
namespace {

// Straight red, green, half-transparent blue and transparent black, as premultiplied native-order bytes.
constexpr char kFourColoursPixels[] = "0,0,255,255,0,255,0,255,128,0,0,128,0,0,0,0";
// The same 2 x 2 picture as four_colours.png in the test data: the decoding test expects
// kFourColoursPixels from both.
constexpr char kFourColoursDataUrl[] =
    "data:image/"
    "png;base64,iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAFElEQVR4nGP4z8DwHwyBdAOQYAAAPVcFfLGro8IAAAAAS"
    "UVORK5CYII=";

class NativeImageTest : public testing_support::BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    if (HasFatalFailure()) return;
    v8::Local<v8::Object> exports = v8::Object::New(isolate());
    InitializeNativeImageModule(exports, v8::Undefined(isolate()), context(), nullptr);
    SetGlobal("exports", exports);
    // `bytes` turns a buffer into comma-separated numbers, `size` gives "WxH" at an optional
    // scale, and `pixels` makes a buffer of exactly w x h x 4 bytes.
    Run("globalThis.nativeImage = exports.nativeImage;"
        "globalThis.bytes = (buffer) => Array.from(buffer).join();"
        "globalThis.size = (image, scale) => { const s = image.getSize(scale); return `${s.width}x${s.height}`; };"
        "globalThis.pixels = (w, h) => Buffer.alloc(w * h * 4, 0x7f);");
  }
};

TEST_F(NativeImageTest, RawPixelsComeBackUnchangedAndAWrongLengthThrows) {
  // The 16 bytes are 2 x 2 pixels of 4 bytes each and must come back without any conversion.
  EXPECT_EQ(RunToString("const raw = Buffer.from([...Array(16).keys()]);"
                        "bytes(nativeImage.createFromBitmap(raw, {width: 2, height: 2}).toBitmap())"),
            "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15");
  // The buffer must hold exactly width x height x 4 bytes: for 2 x 2 that is 16, and the first two
  // cases pass 15 and 17. A width of 2.5 is no integer and is reported as missing.
  const struct {
    const char* call;
    const char* error;
  } cases[] = {
      {"nativeImage.createFromBitmap(pixels(2, 2).subarray(1), {width: 2, height: 2})", "Error: Invalid buffer size"},
      {"nativeImage.createFromBitmap(Buffer.concat([pixels(2, 2), Buffer.alloc(1)]), {width: 2, height: 2})",
       "Error: Invalid buffer size"},
      // width x 4 x height is 2^34: past 32 bits it would wrap to 0 and match the empty buffer.
      {"nativeImage.createFromBitmap(Buffer.alloc(0), {width: 65536, height: 65536})", "Error: Invalid buffer size"},
      {"nativeImage.createFromBitmap(Buffer.alloc(0), {width: 100000, height: 100000})", "Error: Invalid buffer size"},
      {"nativeImage.createFromBitmap(pixels(2, 2), {})", "Error: width is required"},
      {"nativeImage.createFromBitmap(pixels(2, 2), {width: 2})", "Error: height is required"},
      {"nativeImage.createFromBitmap(pixels(2, 2), {width: 2.5, height: 2})", "Error: width is required"},
      {"nativeImage.createFromBitmap([1, 2, 3, 4], {width: 1, height: 1})", "Error: The buffer must be a Buffer."},
      {"nativeImage.createFromBuffer('not bytes')", "Error: The buffer must be a Buffer."},
  };
  for (const auto& c : cases) EXPECT_EQ(RunExpectingException(c.call), c.error) << c.call;
  // A size without area gives an empty image before the length is compared: 0 x 5 would need 0
  // bytes, yet the 3 given do not throw.
  EXPECT_TRUE(RunToBool("nativeImage.createFromBitmap(Buffer.alloc(3), {width: 0, height: 5}).isEmpty()"));
}

TEST_F(NativeImageTest, ScaleFactorsAndSizes) {
  // Sizes are pixels divided by the scale, so 2 x 2 pixels at scale factor 2 measure 1 x 1,
  // whichever scale is asked for. GIF data and a named image give empty images, not exceptions. An
  // empty image has the aspect ratio 1 and encodes to 0 bytes.
  const struct {
    const char* script;
    const char* result;
  } cases[] = {
      {"const a = nativeImage.createFromBitmap(pixels(2, 2), {width: 2, height: 2, scaleFactor: 2});"
       "`${a.getScaleFactors()} ${size(a)} ${size(a, 2)}`",
       "2 1x1 1x1"},
      {"const b = nativeImage.createFromDataURL(kUrl); `${b.getScaleFactors()} ${size(b)} ${b.isEmpty()}`",
       "1 2x2 false"},
      {"const c = nativeImage.createFromDataURL('data:image/gif;base64,R0lGODlhAQABAAAAACw=');"
       "`${c.getScaleFactors().length} ${c.isEmpty()}`",
       "0 true"},
      {"const d = nativeImage.createFromNamedImage('folder-open'); `${d.isEmpty()} ${size(d)}`", "true 0x0"},
      {"const e = nativeImage.createEmpty(); `${e.getAspectRatio()} ${e.toPNG().length} ${e.toJPEG(90).length}`",
       "1 0 0"},
      {"const f = nativeImage.createFromBitmap(pixels(300, 1), {width: 300, height: 1}); f.getAspectRatio()", "300"},
  };
  for (const auto& c : cases) {
    // The braces keep kUrl and the constants of each script to that script, and the block's last
    // expression is the value returned.
    EXPECT_EQ(RunToString(std::string("{ const kUrl = '") + kFourColoursDataUrl + "'; " + c.script + " }"), c.result)
        << c.script;
  }
}

TEST_F(NativeImageTest, ACheckedInPngDecodesToItsKnownPixels) {
  const std::string path = std::string(KESTRANE_COMMON_API_TEST_DATA) + "/four_colours.png";
  // Loading from the file and from the data URL must both give these bytes, premultiplied: the
  // half-transparent blue is 128,0,0,128.
  EXPECT_EQ(RunToString("bytes(nativeImage.createFromPath('" + path + "').toBitmap())"), kFourColoursPixels);
  EXPECT_EQ(RunToString(std::string("bytes(nativeImage.createFromDataURL('") + kFourColoursDataUrl + "').toBitmap())"),
            kFourColoursPixels);
  // Through PNG, JPEG-free: the data URL and the PNG of an image decode to the same pixels.
  EXPECT_EQ(RunToString("const i = nativeImage.createFromPath('" + path +
                        "'); bytes(nativeImage.createFromDataURL(i.toDataURL()).toBitmap()) + ' ' +"
                        "bytes(nativeImage.createFromBuffer(i.toPNG()).toBitmap())"),
            std::string(kFourColoursPixels) + " " + kFourColoursPixels);
  // A file that cannot be read gives an empty image and no exception.
  EXPECT_TRUE(RunToBool("nativeImage.createFromPath('/no/such/file.png').isEmpty()"));
}

// A missing side follows from the other and the original proportions. With neither side given the
// size stays as it is.
TEST_F(NativeImageTest, ResizeKeepsTheAspectWhenOneSideIsGiven) {
  Run("globalThis.wide = nativeImage.createFromBitmap(pixels(200, 100), {width: 200, height: 100});");
  // From 200 x 100, a width of 50 gives the height 50 x 100 / 200 = 25, and a height of 50 gives
  // the width 100. With both sides given the proportions are not kept. Zero is a real value here,
  // unlike an absent one, and leads to an empty image.
  const struct {
    const char* arguments;
    const char* size;
  } cases[] = {
      {"{width: 50}", "50x25"},
      {"{height: 50}", "100x50"},
      {"{width: 50, height: 50}", "50x50"},
      {"{}", "200x100"},
      {"{width: 0, height: 0}", "0x0"},
      {"{width: 50, quality: 'GOOD'}", "50x25"},
      {"{width: 50.5}", "200x100"},  // not an integer: counts as absent
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RunToString(std::string("size(wide.resize(") + c.arguments + "))"), c.size) << c.arguments;
  }
  EXPECT_TRUE(RunToBool("wide.resize({width: 0, height: 0}).isEmpty()"));
  // resize() returns a new image, so `wide` still has its first size after all the cases.
  EXPECT_EQ(RunToString("size(wide)"), "200x100") << "the receiver is unchanged";
  // "scaleFactor" is read from the second argument only.
  EXPECT_EQ(RunToString("const two = nativeImage.createFromBitmap(pixels(200, 100), {width: 200, height: 100,"
                        "  scaleFactor: 2});"
                        "`${size(two.resize({width: 50}, {scaleFactor: 2}))} ${size(two.resize({width: 50,"
                        "  scaleFactor: 1}))}`"),
            "50x25 50x25");
  // The options object is required even though each of its keys may be left out.
  EXPECT_EQ(RunExpectingException("wide.resize()"), "TypeError: Missing argument at index 0");
  EXPECT_NE(RunExpectingException("wide.resize(50)").find("TypeError"), std::string::npos);
}

TEST_F(NativeImageTest, CropAndRepresentations) {
  Run("globalThis.wide = nativeImage.createFromBitmap(pixels(200, 100), {width: 200, height: 100});");
  // The rectangle reaches to x = 240 but the image ends at 200, so only 200 - 190 = 10 columns
  // remain.
  EXPECT_EQ(RunToString("size(wide.crop({x: 190, y: 0, width: 50, height: 10}))"), "10x10");
  // A rectangle without its height is refused as a whole; the message itself is left open.
  EXPECT_NE(RunExpectingException("wide.crop({x: 1, y: 2, width: 3})"), "");

  // A buffer and a data URL together add a single representation. A `buffer` that is no Buffer is
  // passed over in favour of the data URL. A Buffer of the wrong length adds nothing and does not
  // throw, unlike in createFromBitmap.
  const struct {
    const char* options;
    const char* scales;
  } cases[] = {
      {"{dataURL: kUrl, scaleFactor: 2}", "2"},
      {"{dataURL: 'data:text/plain,hello'}", ""},
      {"{buffer: pixels(2, 2), width: 2, height: 2, dataURL: kUrl, scaleFactor: 3}", "3"},
      {"{buffer: 'not a buffer', dataURL: kUrl, scaleFactor: 1.5}", "1.5"},
      {"{buffer: pixels(2, 2).subarray(1), width: 2, height: 2}", ""},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty image inside a function of its own. String() of an empty list
    // is "", which stands for nothing added.
    EXPECT_EQ(RunToString(std::string("(() => { const kUrl = '") + kFourColoursDataUrl +
                          "'; const e = nativeImage.createEmpty(); e.addRepresentation(" + c.options +
                          "); return String(e.getScaleFactors()); })()"),
              c.scales)
        << c.options;
  }
  // The image already has its picture at scale 1, and the added one joins it at scale 2 without
  // replacing it.
  EXPECT_EQ(RunToString(std::string("const many = nativeImage.createFromDataURL('") + kFourColoursDataUrl +
                        "'); many.addRepresentation({buffer: pixels(4, 4), width: 4, height: 4, scaleFactor: 2});"
                        "String(many.getScaleFactors())"),
            "1,2");
}

TEST_F(NativeImageTest, FixedAnswersAndErrors) {
  // An empty `error` stands for any TypeError, since the wording for a missing quality or a wrong
  // receiver is not pinned down here.
  const struct {
    const char* script;
    const char* error;
  } cases[] = {
      {"nativeImage.createEmpty().getNativeHandle()", "Error: Not implemented"},
      {"nativeImage.createEmpty().toJPEG()", ""},
      {"nativeImage.createEmpty().toPNG.call({})", ""},
  };
  for (const auto& c : cases) {
    const std::string error = RunExpectingException(c.script);
    if (*c.error) {
      EXPECT_EQ(error, c.error) << c.script;
    } else {
      EXPECT_NE(error.find("TypeError"), std::string::npos) << c.script << ": " << error;
    }
  }
  // Both ways of setting the template flag are accepted without an exception, but the answer stays
  // false.
  EXPECT_EQ(RunToString("const t = nativeImage.createEmpty(); t.setTemplateImage(true); t.templateImage = true;"
                        "`${t.isTemplateImage()} ${t.templateImage}`"),
            "false false");
}

// A path that loads nothing and a value of the wrong kind both fail, but they differ in what the
// caller finds in `out`.
TEST_F(NativeImageTest, ScriptValuesGiveImagesOrTheirFailure) {
  // null and undefined are treated as the empty path. After a failed load `out` still points to an
  // image although the function returns false, so callers must go by the return value. For a
  // number or a plain object `out` stays null.
  const struct {
    const char* value;
    const char* error;
    bool has_out;
  } cases[] = {
      {"null", "Error: Failed to load image from path ''", true},
      {"undefined", "Error: Failed to load image from path ''", true},
      {"''", "Error: Failed to load image from path ''", true},
      {"'/no/such.png'", "Error: Failed to load image from path '/no/such.png'", true},
      {"42", "Error: Argument must be a file path or a NativeImage", false},
      {"({})", "Error: Argument must be a file path or a NativeImage", false},
  };
  for (const auto& c : cases) {
    // One per case, so a caught exception is gone before the next value is tried.
    v8::TryCatch try_catch(isolate());
    // Starts as null, so a pointer afterwards can only come from the call.
    NativeImage* out = nullptr;
    v8::Local<v8::Value> value = Run(c.value).ToLocalChecked();
    EXPECT_FALSE(NativeImage::FromScriptValue(isolate(), value, &out, NativeImage::kThrowOnFailure)) << c.value;
    EXPECT_EQ(out != nullptr, c.has_out) << c.value;
    ASSERT_TRUE(try_catch.HasCaught()) << c.value;
    EXPECT_EQ(ToUtf8(try_catch.Exception()), c.error) << c.value;
  }
  v8::TryCatch try_catch(isolate());
  NativeImage* out = nullptr;
  v8::Local<v8::Value> image =
      Run("nativeImage.createFromBitmap(pixels(1, 1), {width: 1, height: 1})").ToLocalChecked();
  EXPECT_TRUE(NativeImage::FromScriptValue(isolate(), image, &out, NativeImage::kSilentOnFailure));
  ASSERT_TRUE(out);
  // On success `out` must hold the real picture, which sets it apart from what a failed load
  // leaves there.
  EXPECT_FALSE(out->GetToolkitImage().IsEmpty());
  // The same kind of failure as 42 in the table above, this time in the silent mode: false is the
  // only sign of it.
  EXPECT_FALSE(
      NativeImage::FromScriptValue(isolate(), v8::Number::New(isolate(), 1), &out, NativeImage::kSilentOnFailure));
  EXPECT_FALSE(try_catch.HasCaught()) << "the silent mode throws nothing";
}

// Creating an image has a side effect on the toolkit's list of supported scales, but only while an
// application exists and is not ready yet.
TEST_F(NativeImageTest, AnImageMadeWhileTheApplicationStartsLeavesTheToolkitOneScale) {
  const std::vector<ui::ResourceScaleFactor> every_scale = {ui::k100Percent, ui::k200Percent, ui::k300Percent};
  const struct {
    runtime::ApplicationReadyQuery query;
    size_t scales_after;
  } cases[] = {
      {nullptr, 3},               // no application object: the plain script-runtime road
      {[] { return false; }, 1},  // starting
      {[] { return true; }, 3},   // ready
  };
  for (const auto& c : cases) {
    // Put back on each pass, because the starting case cuts the list to 1 and the ready case after
    // it must begin with 3.
    ui::SetSupportedResourceScaleFactors(every_scale);
    runtime::SetApplicationReadyQuery(c.query);
    // Even an empty image is enough to trigger the effect, so no pixels are needed.
    Run("nativeImage.createEmpty()");
    // The query is taken away again at once, so it is in force only while the image is made.
    runtime::SetApplicationReadyQuery(nullptr);
    EXPECT_EQ(ui::GetSupportedResourceScaleFactors().size(), c.scales_after);
  }
  // The list is shared by the whole process, so the tests that follow get it back complete.
  ui::SetSupportedResourceScaleFactors(every_scale);
}

TEST_F(NativeImageTest, ImagesCloneAsTheirRepresentations) {
  // The image gets scale 2 first and scale 1 second, with different pixels, so the copy can be
  // checked for both order and contents.
  v8::Local<v8::Value> image =
      Run("const two = nativeImage.createFromBitmap(Buffer.from([...Array(16).keys()]), {width: 2, height: 2,"
          "  scaleFactor: 2});"
          "two.addRepresentation({buffer: pixels(1, 1), width: 1, height: 1, scaleFactor: 1}); two")
          .ToLocalChecked();
  ipc::CloneableMessage message;
  ASSERT_TRUE(binding::SerializeValue(isolate(), image, &message));
  v8::Local<v8::Value> copy = binding::DeserializeValue(isolate(), message);
  // An empty handle means that deserializing failed, and it must not be handed on to SetGlobal.
  ASSERT_FALSE(copy.IsEmpty());
  SetGlobal("copy", copy);
  // The copy is a separate object that keeps the order "2,1", and its scale 2 pixels are the 16
  // bytes from the start.
  EXPECT_EQ(RunToString("`${copy !== two} ${copy.getScaleFactors()} ${bytes(copy.toBitmap({scaleFactor: 2}))}`"),
            "true 2,1 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15");
}

TEST_F(NativeImageTest, IconFilesGiveTheirEntryFor256AndIconsAreMadeOncePerSize) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  std::string png;
  ASSERT_TRUE(base::ReadFileToString(base::FilePath(KESTRANE_COMMON_API_TEST_DATA).Append("four_colours.png"), &png));
  const base::FilePath icon_file = dir.GetPath().Append("app.ico");
  // Two entries that are easy to tell apart: a bitmap of 16 pixels, and the 2 x 2 PNG filed under
  // the size 256.
  ASSERT_TRUE(base::WriteFile(
      icon_file, testing_support::IconFileBuilder().AddBitmapEntry(16, 1, 2, 3, 255).AddPngEntry(256, png).Build()));

  gin::Handle<NativeImage> image = NativeImage::LoadFromPath(isolate(), icon_file);
  ASSERT_FALSE(image.IsEmpty());
  SetGlobal("icon", image.ToV8());
  // The 256 entry is the PNG: the image is its 2 x 2 pixels.
  EXPECT_EQ(RunToString("bytes(icon.toBitmap())"), kFourColoursPixels);

  // Neither entry has the size 32: 16 is 16 away and 256 is 224 away, so the smaller one is taken,
  // and it keeps its own size.
  win::HICON first = image->GetIconHandle(32);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(win::GetIconImage(first).width, 16u) << "the nearest entry to 32";
  // With the file gone, the equal handle below can only be the one kept from the first call.
  ASSERT_TRUE(base::DeleteFile(icon_file));
  EXPECT_EQ(image->GetIconHandle(32), first) << "the second ask reads no file";

  // An unreadable file: an empty image, and the failure at 256 is remembered.
  const base::FilePath broken = dir.GetPath().Append("broken.ico");
  // The file is bad while the image is loaded and is then replaced by a valid icon. Size 256 still
  // gives null, so the failed attempt was kept, while size 16 had not been tried before and finds
  // the new file.
  ASSERT_TRUE(base::WriteFile(broken, "not an icon"));
  gin::Handle<NativeImage> empty = NativeImage::LoadFromPath(isolate(), broken);
  EXPECT_TRUE(empty->GetToolkitImage().IsEmpty());
  ASSERT_TRUE(base::WriteFile(broken, testing_support::IconFileBuilder().AddBitmapEntry(16, 1, 2, 3, 255).Build()));
  EXPECT_EQ(empty->GetIconHandle(256), nullptr);
  EXPECT_NE(empty->GetIconHandle(16), nullptr) << "another size is a new attempt";

  // An image that did not come from an icon file makes its icons from its scale-1 bitmap, unscaled.
  gin::Handle<NativeImage> plain =
      NativeImage::LoadFromPath(isolate(), base::FilePath(KESTRANE_COMMON_API_TEST_DATA).Append("four_colours.png"));
  win::HICON small = plain->GetIconHandle(16);
  win::HICON large = plain->GetIconHandle(48);
  ASSERT_TRUE(small && large);
  // Handles are kept for each size asked for, so 16 and 48 differ although both are made from the
  // same 2 pixel wide bitmap.
  EXPECT_NE(small, large);
  EXPECT_EQ(win::GetIconImage(large).width, 2u);
  // A blank image has no bitmap to make an icon from, so the handle is null.
  EXPECT_EQ(NativeImage::CreateBlank(isolate())->GetIconHandle(16), nullptr);
}

// Runs the icon checks again with paths that lead into an archive, where the icon is not a plain
// file at the path given.
TEST_F(NativeImageTest, AnIconInsideAnArchiveIsReadFromTheFileTheArchiveGivesForIt) {
  base::ScopedTempDir dir;
  ASSERT_TRUE(dir.CreateUniqueTempDir());
  std::string png;
  ASSERT_TRUE(base::ReadFileToString(base::FilePath(KESTRANE_COMMON_API_TEST_DATA).Append("four_colours.png"), &png));
  const std::string icon =
      testing_support::IconFileBuilder().AddBitmapEntry(16, 1, 2, 3, 255).AddPngEntry(256, png).Build();
  const base::FilePath archive_path = dir.GetPath().Append("app.pelk");
  // The same icon is stored twice, once packed and once marked unpacked, and both must behave
  // alike.
  testing_support::ArchiveBuilder()
      .AddFile("icons/packed.ico", icon)
      .AddFile("icons/unpacked.ico", icon, {.unpacked = true})
      .WriteTo(archive_path);

  for (const char* inner : {"icons/packed.ico", "icons/unpacked.ico"}) {
    gin::Handle<NativeImage> image = NativeImage::LoadFromPath(isolate(), archive_path.Append(inner));
    ASSERT_FALSE(image.IsEmpty()) << inner;
    SetGlobal("icon", image.ToV8());
    EXPECT_EQ(RunToString("bytes(icon.toBitmap())"), kFourColoursPixels) << inner;
    // Asking for 16 after loading makes the image go back to the icon inside the archive, as the
    // picture loaded from it was the 256 entry.
    win::HICON small = image->GetIconHandle(16);
    ASSERT_NE(small, nullptr) << inner;
    EXPECT_EQ(win::GetIconImage(small).width, 16u) << inner;
  }
  // A name the archive does not contain acts like an unreadable file: an empty image and a null
  // handle, with no exception.
  gin::Handle<NativeImage> missing = NativeImage::LoadFromPath(isolate(), archive_path.Append("icons/missing.ico"));
  EXPECT_TRUE(missing->GetToolkitImage().IsEmpty());
  EXPECT_EQ(missing->GetIconHandle(16), nullptr);
}

// The thumbnail fits inside the size given and keeps its proportions. The 2 x 2 picture becomes 1
// x 1 for 1 x 5, and stays 2 x 2 for 10 x 10 because it is not enlarged.
TEST_F(NativeImageTest, ThumbnailsFitTheSizeOrReject) {
  const std::string path = std::string(KESTRANE_COMMON_API_TEST_DATA) + "/four_colours.png";
  // `record` turns a fulfilled promise into its image's size and a rejected one into its error
  // text, so one array holds both kinds of outcome.
  Run("globalThis.outcome = [];"
      "const record = (p) => p.then((i) => outcome.push(size(i)), (e) => outcome.push(String(e)));"
      "record(nativeImage.createThumbnailFromPath('" +
      path +
      "', {width: 1, height: 5}));"
      "record(nativeImage.createThumbnailFromPath('" +
      path +
      "', {width: 10, height: 10}));"
      "record(nativeImage.createThumbnailFromPath('/no/such.png', {width: 10, height: 10}));"
      "record(nativeImage.createThumbnailFromPath('" +
      path + "', {width: 0, height: 10}));");
  // The promises settle only as tasks run, so `outcome` is complete after this call and not
  // before.
  RunPendingTasks();
  // A missing file and a size with a zero side reject with the same message. The order is that in
  // which the promises settled, which here matches the order of the calls.
  EXPECT_EQ(RunToString("outcome.join(' | ')"),
            "1x1 | 2x2 | Error: Failed to make a thumbnail | Error: Failed to make a thumbnail");
}

}  // namespace
}  // namespace api
