// The keys whose text the converters chose have the lengths their shapes were given: one table, one row per
// written shape (keys in the order they are written).

#include <gtest/gtest.h>

#include <string>

#include "engine/content/common/input/input_event.h"
#include "engine/content/common/resource_type_stats.h"
#include "engine/net/auth_challenge_info.h"
#include "engine/net/cert_verify_request.h"
#include "engine/net/ip_endpoint.h"
#include "engine/net/redirect_info.h"
#include "engine/net/resource_request.h"
#include "engine/ui/display/display.h"
#include "src/binding/certificate_converter.h"
#include "src/binding/content_record_converter.h"
#include "src/binding/context_menu_converter.h"
#include "src/binding/event_flags_object.h"
#include "src/binding/geometry_converter.h"
#include "src/binding/input_event_converter.h"
#include "src/binding/network_record_converter.h"
#include "src/binding/upload_body_converter.h"
#include "tests/support/binding_test_fixture.h"
#include "tests/support/test_certificates.h"

namespace binding {
namespace {

// Hands converted values to script under the global name shape and measures their keys there. Each
// call replaces the global, so a result must not depend on an earlier value still being in it.
class ConverterKeyLengthsTest : public testing_support::BindingTest {
 protected:
  // `expression` evaluated with `value` as `shape`.
  v8::Local<v8::Value> RunExpression(v8::Local<v8::Value> value, const char* expression) {
    SetGlobal("shape", value);
    return Run(expression).ToLocalChecked();
  }

  // Joins the lengths of the enumerable own keys in the order they were written, so an object with
  // the keys url and policy gives "3,6". A key that is added, dropped or moved among keys of other
  // lengths changes the string.
  std::string KeyLengths(v8::Local<v8::Value> value) {
    SetGlobal("shape", value);
    return RunToString("Object.keys(shape).map((key) => key.length).join()");
  }
};

TEST_F(ConverterKeyLengthsTest, WrittenShapes) {
  // The event's type decides which shape is written: a key press has twelve keys, while the mouse
  // event below has three.
  content::KeyboardEvent key;
  key.type = content::InputEvent::kKeyDown;
  content::InputEvent mouse;
  mouse.type = content::InputEvent::kMouseDown;
  net::ResourceRequest request;
  request.request_body = base::MakeRefCounted<net::ResourceRequestBody>();
  auto body = base::MakeRefCounted<net::ResourceRequestBody>();
  // The file range gives the body one element, which the "file element" row reads as shape[0].
  body->AppendFileRange(base::FilePath("/f"), 0, 1, base::Time());
  auto certificates =
      net::X509Certificate::CreateCertificateListFromPem(testing_support::TestCertificateFactory::MakeChain().leaf_pem);
  // Has to stop the test here, because the first certificate is used without a further check
  // below.
  ASSERT_FALSE(certificates.empty());
  net::CertVerifyRequest verify;
  verify.certificate = certificates[0];

  // The values are converted while the table is built, before any row is measured. They are local
  // handles, so they stay valid only as long as the handle scope around the test body.
  struct Row {
    const char* shape;
    v8::Local<v8::Value> value;
    const char* lengths;
  } rows[] = {
      {"event flags", CreateEventFlagsObject(isolate(), 0), "8,7,6,7,22"},
      {"display", ConvertToScript(isolate(), display::Display(1)), "20,6,10,10,17,8,16,2,8,5,17,10,12,8,11,4,8,12,12"},
      {"input event", ConvertToScript(isolate(), mouse), "4,9,10"},
      {"keyboard event", ConvertToScript(isolate(), key), "4,3,4,12,11,5,7,3,4,8,10,9"},
      {"request", ConvertToScript(isolate(), request), "6,3,8,7,10"},
      {"file element", RunExpression(ConvertToScript(isolate(), body), "shape[0]"), "4,4,8,6,6,16"},
      {"redirect", ConvertToScript(isolate(), net::RedirectInfo()), "10,9,6,17,11,25,32"},
      {"certificate", ConvertToScript(isolate(), certificates[0]), "4,6,10,7,11,12,10,11,11"},
      {"principal", ConvertToScript(isolate(), certificates[0]->subject()), "10,13,17,8,5,7"},
      {"verification request", ConvertToScript(isolate(), verify), "8,11,20,19,18,9"},
      {"authentication challenge", ConvertToScript(isolate(), net::AuthChallengeInfo()), "7,6,4,4,5"},
      {"resource statistics", ConvertToScript(isolate(), content::ResourceTypeStats()), "6,7,14,14,5,5"},
      {"resource statistic", ConvertToScript(isolate(), content::ResourceTypeStat()), "5,4,8"},
      {"referrer", ConvertToScript(isolate(), content::Referrer()), "3,6"},
      // The frame (5) is not enumerable.
      {"context menu", ConvertToScript(isolate(), content::ContextMenuParams()),
       "1,1,7,8,7,8,6,9,10,16,10,9,13,9,7,17,14,13,21,17,12,14,15,14"},
      {"edit flags", ConvertToScript(isolate(), ContextMenuEditFlags()), "7,7,6,7,8,9,12,13"},
      {"media flags", ConvertToScript(isolate(), ContextMenuMediaFlags()), "7,8,7,7,8,9,17,17,8,9,23,25,7"},
  };
  // The context menu row has 24 lengths for 25 properties, since Object.keys skips the frame.
  for (const Row& row : rows) EXPECT_EQ(KeyLengths(row.value), row.lengths) << row.shape;
}

// Measures names that are written as values, which the key lengths above do not cover.
TEST_F(ConverterKeyLengthsTest, WrittenNames) {
  // Element types: bytes 7, file, data pipe 4, chunked 6.
  auto body = base::MakeRefCounted<net::ResourceRequestBody>();
  // The elements are expected in the order they are appended here. File and data pipe names are
  // both 4 long, which gives the two equal numbers in the middle of "7,4,4,6".
  body->AppendBytes({1});
  body->AppendFileRange(base::FilePath("/f"), 0, 1, base::Time());
  body->AppendDataPipe(ipc::PendingRemote<net::DataPipeGetter>());
  body->AppendChunkedDataPipe(ipc::PendingRemote<net::ChunkedDataPipeGetter>());
  SetGlobal("elements", ConvertToScript(isolate(), body));
  EXPECT_EQ(RunToString("elements.map((e) => e.type.length).join()"), "7,4,4,6");

  // Address families: 4, 4 and 6.
  std::string families;
  // One IPv4 address, one IPv6 address and an empty text, which is no address and gets the longer
  // family name.
  for (const char* address : {"10.0.0.1", "::1", ""}) {
    SetGlobal("endpoint", ConvertToScript(isolate(), net::IPEndPoint(net::IPAddress::FromString(address), 1)));
    // Appending without a separator works because each length is a single digit: 4, 4 and 6 become
    // "446".
    families += RunToString("String(endpoint.family.length)");
  }
  EXPECT_EQ(families, "446");

  // The form-control type's default name has 4 characters.
  EXPECT_EQ(FormControlTypeName(std::nullopt).size(), 4u);
}

}  // namespace
}  // namespace binding
