/*
 * Turns request bodies into script arrays and script post data back into bodies. Towards script,
 * the body is walked by index and ElementToScript builds one object per element according to its
 * kind; an empty handle from it abandons the whole array. From script, the value first becomes a
 * generic list, so AppendPostDataEntry works on native data only and fills a fresh body, which
 * reaches the caller once every entry has been accepted. The two directions are not symmetrical:
 * the blob and stream objects written out are skipped when read back.
 */
#include "src/binding/upload_body_converter.h"

#include <node_buffer.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/base/values/values.h"
#include "src/binding/body_pipe_holder.h"
#include "src/binding/chunked_body_reader.h"
#include "src/binding/dictionary.h"
#include "src/binding/file_path_converter.h"
#include "src/binding/http_headers_converter.h"
#include "src/binding/time_converter.h"
#include "src/binding/value_converter.h"

namespace binding {

namespace {

// Above this a double cannot hold every integer, so a larger count may have been rounded before it
// arrives.
constexpr double kLargestExactInteger = 9007199254740992.0;  // 2**53
constexpr size_t kLargestRawData = (size_t{1} << 31) - 1;

// The end-of-file marker is tested before the cast, which would otherwise turn it into an ordinary
// finite number.
double ByteCountToScript(uint64_t count) {
  if (count == net::DataElement::File::kToEndOfFile) return std::numeric_limits<double>::infinity();
  return static_cast<double>(count);
}

// A whole number from 0 to 2**53.
bool ByteCountFromValue(const base::Value& value, uint64_t* out) {
  // Generic values keep int and double apart: 5 can arrive as an int, while 3000000000 does not
  // fit a 32-bit int and comes as a double.
  if (value.is_int()) {
    // Cast to uint64_t, -1 would wrap to 2**64 - 1.
    if (value.GetInt() < 0) return false;
    *out = static_cast<uint64_t>(value.GetInt());
    return true;
  }
  if (!value.is_double()) return false;
  double number = value.GetDouble();
  // NaN fails the trunc comparison because it never equals itself, 1.5 fails because it truncates
  // to 1, and Infinity passes that test but exceeds the limit. The range must be settled before
  // the cast, which is undefined for a double outside uint64_t.
  if (number < 0 || std::trunc(number) != number || number > kLargestExactInteger) return false;
  *out = static_cast<uint64_t>(number);
  return true;
}

// Takes the whole body and an index, since a chunked reader is made from both. An empty result
// means that a script object could not be made.
v8::Local<v8::Value> ElementToScript(v8::Isolate* isolate, const scoped_refptr<net::ResourceRequestBody>& body,
                                     size_t index) {
  net::DataElement& element = body->elements()[index];
  v8::EscapableHandleScope scope(isolate);
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  switch (element.kind()) {
    case net::DataElement::Kind::kBytes: {
      const std::vector<uint8_t>& bytes = element.bytes().bytes;
      v8::Local<v8::Object> buffer;
      if (!node::Buffer::Copy(isolate, reinterpret_cast<const char*>(bytes.data()), bytes.size()).ToLocal(&buffer)) {
        return {};
      }
      dict.Set("type", std::string_view("rawData"));
      dict.Set("bytes", buffer);
      break;
    }
    case net::DataElement::Kind::kFile: {
      const net::DataElement::File& file = element.file();
      dict.Set("type", std::string_view("file"));
      // The same path twice: once through the file path converter, once as UTF-8 text. Only the
      // text is read back from post data.
      dict.Set("file", file.path);
      dict.Set("filePath", file.path.AsUTF8Unsafe());
      dict.Set("offset", ByteCountToScript(file.offset));
      dict.Set("length", ByteCountToScript(file.length));
      dict.Set("modificationTime", TimeToRecordSeconds(file.expected_modification_time));
      break;
    }
    case net::DataElement::Kind::kDataPipe: {
      // This changes the body even though the converters receive it by const reference: the
      // reference protects the pointer, not the elements behind it.
      v8::Local<v8::Object> holder = BodyPipeHolder::Create(isolate, element.TakeDataPipeGetter());
      BodyPipeHolder* native = nullptr;
      // The new holder is unwrapped at once because its id is needed for blobUUID.
      if (holder.IsEmpty() || !gin::ConvertFromV8(isolate, holder, &native)) return {};
      dict.Set("type", std::string_view("blob"));
      dict.Set("blobUUID", native->id());
      dict.Set("dataPipe", holder);
      break;
    }
    case net::DataElement::Kind::kChunkedDataPipe: {
      v8::Local<v8::Object> reader = ChunkedBodyReader::Create(isolate, body, index);
      if (reader.IsEmpty()) return {};
      dict.Set("type", std::string_view("stream"));
      dict.Set("body", reader);
      break;
    }
  }
  // Only the finished object outlives the scope; the other handles go with each element, so a long
  // body does not pile them up.
  return scope.Escape(dict.GetHandle());
}

// One entry of post data; false refuses the whole list.
bool AppendPostDataEntry(const base::Value& entry, net::ResourceRequestBody* body) {
  if (!entry.is_dict()) return false;
  const base::Value::Dict& dict = entry.GetDict();
  const std::string* type = dict.FindString("type");
  if (!type) return false;
  if (*type == "rawData") {
    const base::Value::BlobStorage* bytes = dict.FindBlob("bytes");
    if (!bytes || bytes->size() > kLargestRawData) return false;
    body->AppendBytes(*bytes);
    return true;
  }
  if (*type == "file") {
    const std::string* path = dict.FindString("filePath");
    if (!path) return false;
    uint64_t offset = 0;
    // Stays in force when "length" is absent or none, because ByteCountFromValue is then not
    // called.
    uint64_t length = net::DataElement::File::kToEndOfFile;
    base::Time modification_time;
    // An absent offset keeps 0, but one that is present must be a valid count: none is refused
    // here, though "length" accepts it.
    if (const base::Value* value = dict.Find("offset"); value && !ByteCountFromValue(*value, &offset)) {
      return false;
    }
    if (const base::Value* value = dict.Find("length")) {
      // Infinity reaches the generic value as none (as in JSON): the whole rest of the file.
      if (!value->is_none() && !ByteCountFromValue(*value, &length)) return false;
    }
    if (const base::Value* value = dict.Find("modificationTime")) {
      // An int is widened to double so that both number types take the same path; any other type
      // refuses the entry.
      std::optional<double> seconds = value->is_int()      ? std::optional<double>(value->GetInt())
                                      : value->is_double() ? std::optional<double>(value->GetDouble())
                                                           : std::nullopt;
      if (!seconds) return false;
      modification_time = TimeFromRecordSeconds(*seconds);
    }
    body->AppendFileRange(base::FilePath::FromUTF8Unsafe(*path), offset, length, modification_time);
    return true;
  }
  // A list holding nothing but such entries therefore gives an empty body, not a failure.
  return true;  // another type: skipped
}

}  // namespace

v8::Local<v8::Value> Converter<scoped_refptr<net::ResourceRequestBody>>::ToScript(
    v8::Isolate* isolate, const scoped_refptr<net::ResourceRequestBody>& body) {
  if (!body) return v8::Null(isolate);
  v8::EscapableHandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(body->elements().size()));
  for (size_t i = 0; i < body->elements().size(); ++i) {
    v8::Local<v8::Value> element = ElementToScript(isolate, body, i);
    // The empty check comes first because V8 must not be given an empty handle. CreateDataProperty
    // defines the array's own slot directly, so a setter placed on Array.prototype does not run.
    if (element.IsEmpty() || !array->CreateDataProperty(context, static_cast<uint32_t>(i), element).FromMaybe(false)) {
      return {};
    }
  }
  return scope.Escape(array);
}

// `out` is assigned only after the last entry, so a refusal halfway leaves the caller's body as it
// was. An empty list succeeds with a body that has no elements.
bool Converter<scoped_refptr<net::ResourceRequestBody>>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                                                    scoped_refptr<net::ResourceRequestBody>* out) {
  base::Value list;
  if (!Converter<base::Value>::FromScript(isolate, value, &list) || !list.is_list()) return false;
  auto body = base::MakeRefCounted<net::ResourceRequestBody>();
  for (const base::Value& entry : list.GetList()) {
    if (!AppendPostDataEntry(entry, body.get())) return false;
  }
  *out = std::move(body);
  return true;
}

v8::Local<v8::Value> Converter<net::ResourceRequest>::ToScript(v8::Isolate* isolate,
                                                               const net::ResourceRequest& request) {
  v8::EscapableHandleScope scope(isolate);
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  dict.Set("method", request.method);
  dict.Set("url", request.url.spec());
  dict.Set("referrer", request.referrer.spec());
  dict.Set("headers", request.headers);
  // Without this test the key would be present with null, the body converter's answer for no body.
  if (request.request_body) dict.Set("uploadData", request.request_body);
  return scope.Escape(dict.GetHandle());
}

}  // namespace binding
