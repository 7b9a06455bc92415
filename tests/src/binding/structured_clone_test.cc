/*
 * Checks that script values survive being written into an ipc::CloneableMessage and read back, and
 * that failures look the same each time: writing throws a fixed script error, while reading yields
 * null and leaves no exception behind. The fixture's RoundTrip carries a value from script source
 * through both directions and publishes the result as the global `copy`, which the tests then
 * inspect from script. It also keeps the written bytes, from which, together with StreamStart,
 * tests build damaged or foreign streams by hand. Native images need a TestImageSeam, which has to
 * exist before the value is written and stay until the copy has been inspected.
 */
#include "src/binding/structured_clone.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/gin/converter.h"
#include "src/binding/clone_depth.h"
#include "src/binding/cloned_value_converter.h"
#include "tests/support/binding_test_fixture.h"

namespace binding {
namespace {

// Native images for the serializer's seam until the native image object exists: an object with two internal
// fields, the first pointing at its representations and the second at this seam.
class TestImageSeam : public NativeImageSeam {
 public:
  // Registers itself as the serializer's seam on construction and unregisters in the destructor,
  // so a local variable in a test body is enough to switch image support on for that test alone.
  explicit TestImageSeam(v8::Isolate* isolate) {
    v8::Local<v8::ObjectTemplate> image_template = v8::ObjectTemplate::New(isolate);
    image_template->SetInternalFieldCount(2);
    template_.Reset(isolate, image_template);
    SetNativeImageSeam(this);
  }
  ~TestImageSeam() override { SetNativeImageSeam(nullptr); }

  bool GetRepresentations(v8::Isolate*, v8::Local<v8::Object> object,
                          std::vector<ImageRepresentation>* representations) override {
    // The field count is checked first, because the second field may only be read on an object
    // that has it. The pointer to this seam in that field then tells its images from other objects
    // with two fields; OtherHostObjectsDoNotClone relies on this.
    if (object->InternalFieldCount() != 2 || object->GetAlignedPointerFromInternalField(1) != this) return false;
    *representations = *static_cast<std::vector<ImageRepresentation>*>(object->GetAlignedPointerFromInternalField(0));
    return true;
  }

  v8::MaybeLocal<v8::Object> MakeImage(v8::Isolate* isolate,
                                       std::vector<ImageRepresentation> representations) override {
    v8::Local<v8::Object> object;
    if (!template_.Get(isolate)->NewInstance(isolate->GetCurrentContext()).ToLocal(&object)) return {};
    // Each list lives in its own heap allocation because the object keeps a raw pointer to it:
    // images_ may move its elements as it grows, but the lists themselves stay put. They belong to
    // the seam, so an image's representations must not be read once the seam has gone.
    images_.push_back(std::make_unique<std::vector<ImageRepresentation>>(std::move(representations)));
    object->SetAlignedPointerInInternalField(0, images_.back().get());
    object->SetAlignedPointerInInternalField(1, this);
    return object;
  }

  // Gives the test direct access to the list behind an image, or null for a value that is not an
  // object with two fields. It does not compare the second field, so it is meant for values known
  // to come from a seam.
  static std::vector<ImageRepresentation>* RepresentationsOf(v8::Local<v8::Value> value) {
    if (!value->IsObject() || value.As<v8::Object>()->InternalFieldCount() != 2) return nullptr;
    return static_cast<std::vector<ImageRepresentation>*>(
        value.As<v8::Object>()->GetAlignedPointerFromInternalField(0));
  }

 private:
  v8::Global<v8::ObjectTemplate> template_;
  std::vector<std::unique_ptr<std::vector<ImageRepresentation>>> images_;
};

ImageRepresentation Representation(uint32_t side, float scale) {
  ImageRepresentation representation{
      *gfx::Bitmap::Allocate(side, side, gfx::ColorType::kBgra8888, gfx::AlphaType::kPremultiplied), scale};
  // The fill depends on the side, so bitmaps of different sizes also differ in content: side 2
  // starts with 2, 3, 4 and side 4 with 4, 5, 6. Values wrap at 256. A mix-up of representations
  // or a lost pixel therefore shows in the comparison of bitmaps.
  for (size_t i = 0; i < representation.bitmap.pixels().size(); ++i) {
    representation.bitmap.pixels()[i] = static_cast<uint8_t>(i + side);
  }
  return representation;
}

class StructuredCloneTest : public testing_support::BindingTest {
 protected:
  // Serializes the value of `source` and reads it back as the global `copy`; false when serializing failed.
  bool RoundTrip(const std::string& source) {
    v8::Local<v8::Value> value;
    // A script that throws or does not compile also gives false, so callers assert on the result
    // before they look at `copy` or bytes_, which would otherwise be left from an earlier call.
    if (!Run(source).ToLocal(&value)) return false;
    ipc::CloneableMessage message;
    if (!SerializeValue(isolate(), value, &message)) return false;
    // Kept for tests that look at the envelope or cut and rearrange the stream.
    bytes_ = message.owned_encoded_message;
    SetGlobal("copy", DeserializeValue(isolate(), message));
    return true;
  }

  // Reads `bytes` under a try-catch of the test's own: nothing may be left for it to catch.
  v8::Local<v8::Value> ReadExpectingNoException(const std::vector<uint8_t>& bytes) {
    // Declared before the read, so that an exception which the reader fails to swallow ends up
    // here and fails the test.
    v8::TryCatch outer(isolate());
    v8::Local<v8::Value> value = DeserializeValue(isolate(), std::span<const uint8_t>(bytes));
    EXPECT_FALSE(outer.HasCaught());
    return value;
  }

  // The envelope and the engine's header, as this build writes them.
  std::vector<uint8_t> StreamStart() {
    // Taking the start from a real message, rather than spelling out the bytes, keeps the
    // hand-made streams in step with the header that the serializer writes.
    ipc::CloneableMessage message;
    EXPECT_TRUE(SerializeValue(isolate(), v8::Undefined(isolate()), &message));
    // All but the undefined value's tag.
    return std::vector<uint8_t>(message.encoded_message.begin(), message.encoded_message.end() - 1);
  }

  std::vector<uint8_t> bytes_;
};

TEST_F(StructuredCloneTest, APlainObjectRoundTripsBehindTheEnvelope) {
  ASSERT_TRUE(RoundTrip("({a: 1, b: 'two', c: [true, null], d: {e: 2.5}})"));
  EXPECT_EQ(RunToString("JSON.stringify(copy)"), R"({"a":1,"b":"two","c":[true,null],"d":{"e":2.5}})");
  // Guards the two index accesses below. The envelope is the tag 0xFF followed by the version,
  // 0x13 or 19.
  ASSERT_GE(bytes_.size(), 2u);
  EXPECT_EQ(bytes_[0], 0xFF);
  EXPECT_EQ(bytes_[1], 0x13);
}

// Each check runs in script, where kind and identity can be seen. The Uint16Array starts at byte 2
// of its buffer, so its first element is made of bytes 2 and 3, read little-endian as 0x0302; a
// byteOffset of 2 in the copy shows that the bytes before the view travelled too. In the sparse
// array the holes must stay holes, not become undefined entries, and in the last case the cycles
// must lead back to the copy itself.
TEST_F(StructuredCloneTest, ValuesBeyondJsonKeepTheirKind) {
  struct Case {
    const char* value;
    const char* check;  // true for a good copy
  } cases[] = {
      {"new Map([[1, 'a'], ['k', {x: 1}]])", "copy instanceof Map && copy.get(1) === 'a' && copy.get('k').x === 1"},
      {"new Set([1, 'b', 3])", "copy instanceof Set && copy.size === 3 && copy.has('b')"},
      {"new Date(86400000)", "copy instanceof Date && copy.getTime() === 86400000"},
      {"/a+b/gi", "copy instanceof RegExp && copy.source === 'a+b' && copy.flags === 'gi'"},
      {"123456789012345678901234567890n", "copy === 123456789012345678901234567890n"},
      {"new Uint16Array(new Uint8Array([0,1,2,3,4,5,6,7]).buffer, 2, 2)",
       "copy instanceof Uint16Array && copy.length === 2 && copy.byteOffset === 2 && copy[0] === 0x0302"},
      {"(() => { const a = []; a[5] = 'x'; a[1000] = 'y'; return a; })()",
       "copy.length === 1001 && !(0 in copy) && copy[5] === 'x' && copy[1000] === 'y'"},
      {"(() => { const o = {name: 'o'}; o.self = o; o.list = [o]; return o; })()",
       "copy.self === copy && copy.list[0] === copy && copy.name === 'o'"},
  };
  for (const Case& test : cases) {
    ASSERT_TRUE(RoundTrip(test.value)) << test.value;
    EXPECT_TRUE(RunToBool(test.check)) << test.value;
  }
}

TEST_F(StructuredCloneTest, EnvelopeVersionsAndBrokenBytes) {
  ASSERT_TRUE(RoundTrip("({ok: true})"));
  const std::vector<uint8_t> written = bytes_;
  // The envelope written here is two bytes long, so the rest can be put behind other envelopes
  // unchanged.
  const std::vector<uint8_t> stream(written.begin() + 2, written.end());  // the engine's part

  // A version 21 envelope carries a trailer between version and stream: the tag 0xFE and twelve
  // more bytes. The filler 0xAB shows that the reader steps over them without needing particular
  // contents.
  std::vector<uint8_t> version21 = {0xFF, 21, 0xFE};
  version21.insert(version21.end(), 12, 0xAB);
  version21.insert(version21.end(), stream.begin(), stream.end());
  std::vector<uint8_t> version21_without_trailer = {0xFF, 21};
  version21_without_trailer.insert(version21_without_trailer.end(), stream.begin(), stream.end());
  // In a varint the low seven bits of each byte count and the high bit announces another byte:
  // 0x93 is 0x13 plus that bit, and the 0x00 after it adds nothing, which gives 19 again.
  std::vector<uint8_t> multi_byte_version = {0xFF, 0x93, 0x00};  // 19 in two bytes
  multi_byte_version.insert(multi_byte_version.end(), stream.begin(), stream.end());
  // 0x5C announces a host object and the byte after it says which kind; 0x42 is not a kind that
  // the reader knows.
  std::vector<uint8_t> unknown_host_tag = StreamStart();
  unknown_host_tag.insert(unknown_host_tag.end(), {0x5C, 0x42});

  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool reads;
  } cases[] = {
      {"version 21 with its trailer", version21, true},
      {"a varint version", multi_byte_version, true},
      {"version 21 without the trailer", version21_without_trailer, false},
      {"empty", {}, false},
      {"no envelope tag", std::vector<uint8_t>(written.begin() + 1, written.end()), false},
      {"a version that never ends", {0xFF, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, false},
      {"cut in the middle", std::vector<uint8_t>(written.begin(), written.end() - 3), false},
      {"an unknown host-object tag", unknown_host_tag, false},
  };
  for (const Case& test : cases) {
    v8::Local<v8::Value> value = ReadExpectingNoException(test.bytes);
    // Null can stand for failure here because the readable streams all hold the object {ok: true}.
    EXPECT_EQ(!value->IsNull(), test.reads) << test.name;
    if (test.reads) {
      SetGlobal("copy", value);
      EXPECT_TRUE(RunToBool("copy.ok === true")) << test.name;
    }
  }
}

TEST_F(StructuredCloneTest, AnUncloneableValueThrowsTheFixedError) {
  // Pins the length of the message, so that an accidental edit of the text is noticed.
  EXPECT_EQ(std::strlen(kUncloneableValueMessage), 119u);
  // The uncloneable value stands alone, as a property and as an array element. In the last source
  // the 1 before the function can already be written when the failure comes, and still nothing may
  // show up in the message.
  for (const char* source : {"(() => 1)", "({f() {}})", "Symbol('s')", "[1, () => 2]"}) {
    v8::Local<v8::Value> value = Run(source).ToLocalChecked();
    ipc::CloneableMessage message;
    // A new try-catch for each source, so that an exception from an earlier round cannot satisfy
    // the check.
    v8::TryCatch try_catch(isolate());
    EXPECT_FALSE(SerializeValue(isolate(), value, &message)) << source;
    ASSERT_TRUE(try_catch.HasCaught()) << source;
    EXPECT_EQ(ToUtf8(try_catch.Exception()), std::string("Error: ") + kUncloneableValueMessage) << source;
    EXPECT_TRUE(message.encoded_message.empty()) << source;
  }
}

// Every kind of nesting counts alike, whatever else the levels hold, and the limit is the same whoever writes:
// a value at the limit clones, one level more raises the depth error, and so does one deep enough to exhaust
// the engine's own stack.
TEST_F(StructuredCloneTest, OneDepthLimitForEveryKindOfNesting) {
  // The error text has to name the actual limit, so changing kMaxCloneDepth without the message
  // fails here.
  EXPECT_NE(std::string(kCloneTooDeepMessage).find(std::to_string(kMaxCloneDepth)), std::string::npos);
  // `nest` starts from the number 0 and wraps it `depth` times, so the depth is the number of
  // containers: nest(wraps.array, 2) is [[0]]. `laden` adds values of many kinds to each level,
  // which makes a level larger but not deeper. `shared` refers back to its own object twice; such
  // references must not count as further levels, or the value at the limit would fail.
  Run(R"(
    globalThis.nest = (wrap, depth) => { let value = 0; for (let i = 0; i < depth; ++i) value = wrap(value); return value; };
    globalThis.wraps = {
      array: (v) => [v],
      object: (v) => ({a: v}),
      map: (v) => new Map([['k', v]]),
      set: (v) => new Set([v]),
      sparse: (v) => { const a = []; a[70000] = v; return a; },
      laden: (v) => ({s: 'x'.repeat(200), w: 'ü€', t: new Uint16Array([1, 2]), r: /a+/g, d: new Date(0),
                      b: 10n ** 40n, e: new RangeError('m'), n: 1.5, i: -7, [3]: true, v}),
      shared: (v) => { const o = {v}; o.self = o; o.again = o; return o; },
    };
  )");
  for (const char* kind : {"array", "object", "map", "set", "sparse", "laden", "shared"}) {
    // The first two depths sit on either side of the limit and catch an error of one in the count.
    // The third must end in the same depth error, not in a stack overflow.
    for (int depth : {kMaxCloneDepth, kMaxCloneDepth + 1, 50000}) {
      const std::string source = "nest(wraps." + std::string(kind) + ", " + std::to_string(depth) + ")";
      v8::Local<v8::Value> value = Run(source).ToLocalChecked();
      ipc::CloneableMessage message;
      v8::TryCatch try_catch(isolate());
      const bool cloned = SerializeValue(isolate(), value, &message);
      EXPECT_EQ(cloned, depth <= kMaxCloneDepth) << source;
      if (!cloned) {
        ASSERT_TRUE(try_catch.HasCaught()) << source;
        EXPECT_EQ(ToUtf8(try_catch.Exception()), std::string("Error: ") + kCloneTooDeepMessage) << source;
        continue;
      }
      v8::Local<v8::Value> copy = ReadExpectingNoException(message.owned_encoded_message);
      EXPECT_FALSE(copy->IsNull()) << source;
      // What was read goes out again: the reader's side holds the same limit.
      ipc::CloneableMessage echo;
      // The copy sits exactly at the limit, so writing it again succeeds only if reading added no
      // level.
      EXPECT_TRUE(SerializeValue(isolate(), copy, &echo)) << source;
    }
  }
}

// Errors clone with what the engine keeps of them, inside nested values too; a cause, which the depth scan
// does not walk, lets the value through.
TEST_F(StructuredCloneTest, ErrorsInsideNestedValuesClone) {
  ASSERT_TRUE(RoundTrip("[{e: new TypeError('inner')}, new Error('outer', {cause: {inner: [1, 2]}})]"));
  // Checks the type and message of the nested error but only the message of the outer one. Whether
  // its cause arrives is left open on purpose; what counts is that the value clones with a cause
  // present.
  EXPECT_TRUE(
      RunToBool("copy[0].e instanceof TypeError && copy[0].e.message === 'inner' && "
                "copy[1].message === 'outer'"));
}

TEST_F(StructuredCloneTest, NativeImagesTravelAsTheirBitmaps) {
  TestImageSeam seam(isolate());
  // The scales expected after reading are listed apart from the representations, since a scale of
  // 0 comes back as kDefaultImageScale. The bitmaps are compared with the originals in the same
  // order.
  struct Case {
    const char* name;
    std::vector<ImageRepresentation> representations;
    std::vector<float> read_scales;
  } cases[] = {
      {"scales 1 and 2", {Representation(2, 1.0f), Representation(4, 2.0f)}, {1.0f, 2.0f}},
      {"empty", {}, {}},
      {"scale 0 becomes the default", {Representation(1, 0.0f)}, {kDefaultImageScale}},
  };
  for (const Case& test : cases) {
    v8::Local<v8::Object> image = seam.MakeImage(isolate(), test.representations).ToLocalChecked();
    // The image sits inside an ordinary object, so the test also covers the switch from the
    // engine's own format to the image data and back within one value.
    v8::Local<v8::Object> holder = v8::Object::New(isolate());
    ASSERT_TRUE(holder->Set(context(), gin::StringToV8(isolate(), "image"), image).FromMaybe(false));
    ipc::CloneableMessage message;
    ASSERT_TRUE(SerializeValue(isolate(), holder, &message)) << test.name;
    v8::Local<v8::Value> copy = DeserializeValue(isolate(), message);
    ASSERT_TRUE(copy->IsObject()) << test.name;
    v8::Local<v8::Value> copied_image =
        copy.As<v8::Object>()->Get(context(), gin::StringToV8(isolate(), "image")).ToLocalChecked();
    std::vector<ImageRepresentation>* read = TestImageSeam::RepresentationsOf(copied_image);
    // Comes before the list is used, as a copy that is not an image gives a null pointer. For the
    // "empty" case the pointer must still be there, with no representations behind it.
    ASSERT_TRUE(read) << test.name;
    ASSERT_EQ(read->size(), test.read_scales.size()) << test.name;
    for (size_t i = 0; i < read->size(); ++i) {
      EXPECT_EQ((*read)[i].scale, test.read_scales[i]) << test.name;
      EXPECT_EQ((*read)[i].bitmap, test.representations[i].bitmap) << test.name;
    }
  }
}

TEST_F(StructuredCloneTest, OtherHostObjectsDoNotClone) {
  TestImageSeam seam(isolate());
  v8::Local<v8::ObjectTemplate> other = v8::ObjectTemplate::New(isolate());
  // Two fields, as many as an image has, so the object passes the seam's count check and is turned
  // down only because its second field does not point to the seam.
  other->SetInternalFieldCount(2);
  v8::Local<v8::Object> object = other->NewInstance(context()).ToLocalChecked();
  object->SetAlignedPointerInInternalField(0, nullptr);
  object->SetAlignedPointerInInternalField(1, nullptr);
  ipc::CloneableMessage message;
  v8::TryCatch try_catch(isolate());
  EXPECT_FALSE(SerializeValue(isolate(), object, &message));
  EXPECT_TRUE(try_catch.HasCaught());
}

TEST_F(StructuredCloneTest, PeerGivenImageCountsAndBitmapSizesAreCheckedFirst) {
  TestImageSeam seam(isolate());
  // Builds a stream up to the point where an image's own data starts: the usual start, the
  // host-object tag 0x5C and the image tag 0x69. The tail then begins with the number of
  // representations.
  auto image_with = [&](std::vector<uint8_t> tail) {
    std::vector<uint8_t> bytes = StreamStart();
    bytes.insert(bytes.end(), {0x5C, 0x69});
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
  };
  // Lays out the 14 bytes in front of the pixels: width at 0, height at 4, one byte each at 8 and
  // 9, and the bytes per row at 10. For a width of 65536 a row is 262144 bytes, which still fits
  // in 32 bits; with 65536 rows the bitmap would come to 16 GiB.
  auto bitmap_header = [](uint32_t width, uint32_t height) {
    std::vector<uint8_t> header(14);
    std::memcpy(header.data(), &width, 4);
    std::memcpy(header.data() + 4, &height, 4);
    header[8] = 2;
    header[9] = 2;
    const uint32_t row_bytes = width * 4;
    std::memcpy(header.data() + 10, &row_bytes, 4);
    return header;
  };
  // After the count come the scale as an eight-byte little-endian double and the length of the
  // bitmap data. The length 14 covers just the header, so the stream claims a huge bitmap without
  // bringing any pixels.
  std::vector<uint8_t> huge_bitmap = {0x01, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 14};  // one representation, scale 1.0
  const std::vector<uint8_t> header = bitmap_header(65536, 65536);
  huge_bitmap.insert(huge_bitmap.end(), header.begin(), header.end());
  // The last five bytes are a varint length of 4294967295, with nothing after it.
  std::vector<uint8_t> long_claim = {0x01, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F};  // 4 GiB
  // The first count is a varint too: four bytes without value bits, then 8 shifted by 28, which is
  // 2^31. The reader has to refuse such claims by comparing them with what the stream holds,
  // before it reserves memory for them.
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"2^31 representations", image_with({0x80, 0x80, 0x80, 0x80, 0x08})},
      {"a 65536 x 65536 bitmap", image_with(huge_bitmap)},
      {"a bitmap length beyond the bytes", image_with(long_claim)},
      {"a count without representations", image_with({0x02})},
  };
  for (const Case& test : cases) EXPECT_TRUE(ReadExpectingNoException(test.bytes)->IsNull()) << test.name;
  // The same prefix with an empty image reads: the cases above fail where they say.
  EXPECT_TRUE(TestImageSeam::RepresentationsOf(ReadExpectingNoException(image_with({0x00}))));
}

TEST_F(StructuredCloneTest, TheConverterPairIsTheSerializer) {
  ipc::CloneableMessage message;
  ASSERT_TRUE(Converter<ipc::CloneableMessage>::FromScript(isolate(), Run("[1, 'x']").ToLocalChecked(), &message));
  EXPECT_EQ(message.sender_token, ipc::ProcessSenderToken());
  // Without this check, the comparison above would also pass if both tokens were empty.
  EXPECT_FALSE(message.sender_token.is_empty());
  SetGlobal("copy", Converter<ipc::CloneableMessage>::ToScript(isolate(), message));
  EXPECT_EQ(RunToString("JSON.stringify(copy)"), R"([1,"x"])");
}

}  // namespace
}  // namespace binding
