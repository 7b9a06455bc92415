/*
 * Turns what a scheme handler answers into the response of a URL load. CreateLoaderAndStart runs
 * the handler with a one-time callback that carries the load's pipe ends, and BeginResponse
 * continues when the answer comes. It settles a failure first, then builds the head, follows a
 * redirect, adds the CORS header and at last picks the body by handler kind. Bytes and text are
 * written here by DataBodyWriter, while files, fetches and streams go to other loaders together
 * with the pipe ends. The client is moved along each path, so only its current holder may report
 * to it.
 */
#include "src/browser/protocol/custom_scheme_loader_factory.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "engine/base/functional/bind.h"
#include "engine/base/logging.h"
#include "engine/base/strings/string_number_conversions.h"
#include "engine/base/strings/string_util.h"
#include "engine/base/task/main_thread.h"
#include "engine/content/common/scheme_registry.h"
#include "engine/ipc/bytes_data_source.h"
#include "engine/ipc/data_pipe.h"
#include "engine/ipc/data_pipe_producer.h"
#include "engine/ipc/remote.h"
#include "engine/net/file_url.h"
#include "engine/net/http_status_code.h"
#include "engine/net/net_errors.h"
#include "engine/net/redirect_util.h"
#include "src/archive/archive_url_loader.h"
#include "src/binding/call_arguments.h"
#include "src/binding/dictionary.h"
#include "src/binding/file_path_converter.h"
#include "src/browser/protocol/custom_scheme_redirect_loader.h"
#include "src/browser/protocol/fetch_answer.h"
#include "src/browser/protocol/script_stream_loader.h"

namespace browser {
namespace {

constexpr char kAllowOriginHeader[] = "Access-Control-Allow-Origin";

// Consumes the client, so callers return right after it. They call it before any head or redirect
// has been sent, and the load then ends with the error alone.
void Fail(ipc::PendingRemote<net::UrlLoaderClient> client, int net_error) {
  CompleteUrlLoad(std::move(client), net::UrlLoaderCompletionStatus(net_error));
}

// Functions count as no object: their properties are never read as an answer's.
bool IsAnswerObject(v8::Local<v8::Value> value) { return value->IsObject() && !value->IsFunction(); }

// The MIME type and charset of a Content-Type value ("text/plain; charset=UTF-8").
void ParseContentType(std::string_view value, std::string* mime_type, std::string* charset) {
  // Without a semicolon find gives npos, and substr(0, npos) takes the whole value as the MIME
  // type.
  const size_t semicolon = value.find(';');
  *mime_type = base::ToLowerASCII(base::TrimWhitespaceASCII(value.substr(0, semicolon), base::TRIM_ALL));
  if (semicolon == std::string_view::npos) return;
  std::string_view parameters = value.substr(semicolon + 1);
  // The search runs on a lower-case copy, but the value is cut from the original text to keep its
  // case. ASCII lowering keeps the length, so the offset fits both.
  const std::string lower = base::ToLowerASCII(parameters);
  const size_t found = lower.find("charset=");
  // The charset is left as the caller set it, so a default or the answer's textEncoding survives a
  // Content-Type that names none.
  if (found == std::string::npos) return;
  // 8 is the length of "charset=". From `text/plain; charset="UTF-8"; x=1` this leaves `"UTF-8";
  // x=1`, the next steps cut at the semicolon and trim, and the quotes go last, giving UTF-8.
  std::string_view rest = parameters.substr(found + 8);
  rest = rest.substr(0, rest.find(';'));
  rest = base::TrimWhitespaceASCII(rest, base::TRIM_ALL);
  // A lone quote mark is both front and back; the size test keeps size() - 2 from wrapping around.
  if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
  *charset = std::string(rest);
}

// The head of an answer: status line, charset, MIME type and the handler's header lines.
net::UrlResponseHead BuildHead(v8::Isolate* isolate, v8::Local<v8::Value> result) {
  // Later sources win over earlier ones: first these defaults, then mediaType and textEncoding,
  // then a content-type among httpFields. A plain text or null answer keeps the defaults with
  // status 200.
  net::UrlResponseHead head;
  head.mime_type = "text/html";
  head.charset = "utf-8";
  if (!IsAnswerObject(result)) {
    head.headers = base::MakeRefCounted<net::HttpResponseHeaders>(net::MakeHttpStatusLine(200));
    return head;
  }
  binding::Dictionary answer(isolate, result.As<v8::Object>());
  int32_t status = 200;
  answer.Get("httpStatus", &status);
  head.headers = base::MakeRefCounted<net::HttpResponseHeaders>(net::MakeHttpStatusLine(status));
  answer.Get("textEncoding", &head.charset);
  std::string media_type;
  const bool has_media_type = answer.Get("mediaType", &media_type);
  if (has_media_type) head.mime_type = media_type;

  bool content_type_given = false;
  v8::Local<v8::Object> fields;
  if (answer.Get("httpFields", &fields) && !fields->IsFunction()) {
    v8::Local<v8::Context> context = isolate->GetCurrentContext();
    v8::Local<v8::Array> names;
    // The names are exact keys here, so "Content-Type" and "content-type" are two entries and both
    // are added as header lines.
    std::map<std::string, v8::Local<v8::Value>> by_name;  // in byte order of the names
    if (fields->GetOwnPropertyNames(context).ToLocal(&names)) {
      for (uint32_t i = 0; i < names->Length(); ++i) {
        v8::Local<v8::Value> name, value;
        std::string text;
        if (!names->Get(context, i).ToLocal(&name) || !fields->Get(context, name).ToLocal(&value) ||
            !binding::Converter<std::string>::FromScript(isolate, name, &text)) {
          // A property that cannot be read, or whose name does not convert, is skipped alone; the
          // other headers still go out.
          continue;
        }
        by_name.emplace(std::move(text), value);
      }
    }
    for (const auto& [name, value] : by_name) {
      std::string text;
      // A value that converts to text gives one line and an array one line per convertible
      // element: {"set-cookie": ["a=1", "b=2"]} adds two set-cookie lines. Other values add
      // nothing.
      if (binding::Converter<std::string>::FromScript(isolate, value, &text)) {
        head.headers->AddHeader(name, text);
      } else if (value->IsArray()) {
        v8::Local<v8::Array> values = value.As<v8::Array>();
        for (uint32_t i = 0; i < values->Length(); ++i) {
          v8::Local<v8::Value> element;
          std::string line;
          if (values->Get(context, i).ToLocal(&element) &&
              binding::Converter<std::string>::FromScript(isolate, element, &line)) {
            head.headers->AddHeader(name, line);
          }
        }
      } else {
        continue;
      }
      const std::string lower = base::ToLowerASCII(name);
      if (lower == "content-type") {
        content_type_given = true;
        // Read back from the headers rather than from `text`, which stays empty when the value was
        // an array.
        if (std::optional<std::string> type = head.headers->GetNormalizedHeader("content-type")) {
          ParseContentType(*type, &head.mime_type, &head.charset);
        }
      } else if (lower == "content-length" && value->IsString()) {
        // An array leaves `text` empty, hence the test for a string. "1024" sets content_length to
        // 1024, and text that is no number leaves the field alone.
        int64_t length = -1;
        if (base::StringToInt64(text, &length)) head.content_length = length;
      }
    }
  }
  // Makes the header lines agree with head.mime_type when only mediaType was given. A given
  // content-type is not doubled, and the text/html default is not written as a header.
  if (has_media_type && !content_type_given) head.headers->AddHeader("content-type", head.mime_type);
  return head;
}

bool IsCorsEnabledScheme(const net::Url& url) {
  content::SchemeRegistry* registry = content::SchemeRegistry::Get();
  return registry && content::SchemeRegistry::Contains(registry->schemes().cors_enabled_schemes, url.scheme());
}

// Sends the head, writes the body whole and completes with its length; owns itself until then.
class DataBodyWriter {
 public:
  // A pipe that cannot be made ends the load with an error before any head is sent. Otherwise the
  // head goes out first with the consumer end, so the client can drain the pipe while the body is
  // being written.
  static void Start(ipc::PendingRemote<net::UrlLoaderClient> client, net::UrlResponseHead head, std::string body) {
    ipc::DataPipeProducerHandle producer;
    ipc::DataPipeConsumerHandle consumer;
    if (ipc::CreateDataPipe(nullptr, producer, consumer) != ipc::Result::kOk) {
      Fail(std::move(client), net::ERR_INSUFFICIENT_RESOURCES);
      return;
    }
    auto* writer = new DataBodyWriter(std::move(client), std::move(producer), body.size());
    writer->client_->OnReceiveResponse(std::move(head), std::move(consumer), std::nullopt);
    // Unretained holds because the writer deletes itself only in OnWritten, and it owns the
    // producer that runs this callback. The length was taken in the constructor, before the body
    // is moved away here.
    writer->producer_.Write(std::make_unique<ipc::BytesDataSource>(std::move(body)),
                            base::BindOnce(&DataBodyWriter::OnWritten, base::Unretained(writer)));
  }

 private:
  DataBodyWriter(ipc::PendingRemote<net::UrlLoaderClient> client, ipc::DataPipeProducerHandle producer, size_t length)
      : client_(std::move(client)), producer_(std::move(producer)), length_(static_cast<int64_t>(length)) {
    // The page may go first: the write then ends with a failure, which frees the writer.
  }

  void OnWritten(ipc::Result result) {
    net::UrlLoaderCompletionStatus status(result == ipc::Result::kOk ? net::OK : net::ERR_FAILED);
    if (status.error_code == net::OK) {
      // The body is sent as it is, without content encoding, so all three lengths are the same.
      status.encoded_data_length = status.encoded_body_length = status.decoded_body_length = length_;
    }
    client_->OnComplete(status);
    // Also closes the client pipe, so OnComplete has to come before it, and no member may be used
    // after it.
    delete this;
  }

  ipc::Remote<net::UrlLoaderClient> client_;
  ipc::DataPipeProducer producer_;
  const int64_t length_;
};

// Copies just the part of the buffer that the view covers. The copy is needed because the write
// goes on after the script resumes, and the script may change its buffer by then.
std::string BytesOf(v8::Local<v8::ArrayBufferView> view) {
  std::string bytes(view->ByteLength(), '\0');
  if (!bytes.empty()) view->CopyContents(bytes.data(), bytes.size());
  return bytes;
}

// A file path answer: a text, or null and undefined for the empty path.
bool ReadFilePath(v8::Isolate* isolate, v8::Local<v8::Value> value, base::FilePath* path) {
  if (value->IsNullOrUndefined()) {
    *path = base::FilePath();
    return true;
  }
  return binding::Converter<base::FilePath>::FromScript(isolate, value, path);
}

// Serves the file as a copy of the request whose URL is the file's, and an object answer may
// replace its referrer and method. Only the header lines of the head are passed on; its mime_type,
// charset and content_length fields stop here.
void StartFileResponse(v8::Isolate* isolate, v8::Local<v8::Value> result, const base::FilePath& path,
                       const net::ResourceRequest& request, ipc::PendingReceiver<net::UrlLoader> loader,
                       ipc::PendingRemote<net::UrlLoaderClient> client, net::UrlResponseHead head) {
  net::ResourceRequest file_request = request;
  file_request.url = net::FilePathToFileUrl(path);
  if (IsAnswerObject(result)) {
    binding::Dictionary answer(isolate, result.As<v8::Object>());
    std::string referrer;
    if (answer.Get("referrer", &referrer)) file_request.referrer = net::Url(referrer);
    answer.Get("verb", &file_request.method);
  }
  archive::ArchiveUrlLoader::CreateAndStart(file_request, std::move(loader), std::move(client), head.headers);
}

}  // namespace

// A value set by the handler is kept and not added to: a response with two
// Access-Control-Allow-Origin lines fails the CORS check.
void AllowEveryOrigin(net::HttpResponseHeaders* headers) {
  if (!headers->HasHeader(kAllowOriginHeader)) headers->AddHeader(kAllowOriginHeader, "*");
}

void CompleteUrlLoad(ipc::PendingRemote<net::UrlLoaderClient> client, const net::UrlLoaderCompletionStatus& status) {
  // An unbound client has nobody to tell, so the call does nothing.
  if (!client.is_valid()) return;
  ipc::Remote<net::UrlLoaderClient> remote(std::move(client));
  remote->OnComplete(status);
}

// static
ipc::PendingRemote<net::UrlLoaderFactory> CustomSchemeLoaderFactory::Create(SchemeHandlerKind kind,
                                                                            SchemeHandlerCallback handler) {
  ipc::PendingRemote<net::UrlLoaderFactory> remote;
  // No pointer is kept here: the self-owned base class takes the receiver, and callers reach the
  // factory only through the returned remote.
  new CustomSchemeLoaderFactory(remote.InitWithNewPipeAndPassReceiver(), kind, std::move(handler));
  return remote;
}

CustomSchemeLoaderFactory::CustomSchemeLoaderFactory(ipc::PendingReceiver<net::UrlLoaderFactory> receiver,
                                                     SchemeHandlerKind kind, SchemeHandlerCallback handler)
    : SelfOwnedUrlLoaderFactory(std::move(receiver)), kind_(kind), handler_(std::move(handler)) {}

CustomSchemeLoaderFactory::~CustomSchemeLoaderFactory() = default;

void CustomSchemeLoaderFactory::CreateLoaderAndStart(ipc::PendingReceiver<net::UrlLoader> loader, int32_t request_id,
                                                     uint32_t options, const net::ResourceRequest& request,
                                                     ipc::PendingRemote<net::UrlLoaderClient> client,
                                                     const net::TrafficAnnotation& traffic_annotation) {
  DCHECK_ON_MAIN_THREAD();
  // A redirected request comes back here, through a pipe of its own.
  ipc::PendingRemote<net::UrlLoaderFactory> target_factory;
  Clone(target_factory.InitWithNewPipeAndPassReceiver());
  // BeginResponse is static and gets all it needs by value, including a copy of the request, so
  // the handler may answer long after this call returned, even when the factory is gone.
  handler_.Run(request,
               base::BindOnce(&CustomSchemeLoaderFactory::BeginResponse, std::move(loader), request_id, options,
                              request, std::move(client), traffic_annotation, std::move(target_factory), kind_));
}

// static
void CustomSchemeLoaderFactory::BeginResponse(ipc::PendingReceiver<net::UrlLoader> loader, int32_t request_id,
                                              uint32_t options, const net::ResourceRequest& request,
                                              ipc::PendingRemote<net::UrlLoaderClient> client,
                                              const net::TrafficAnnotation& traffic_annotation,
                                              ipc::PendingRemote<net::UrlLoaderFactory> target_factory,
                                              SchemeHandlerKind kind, binding::CallArguments* answer) {
  v8::Isolate* isolate = answer->isolate();
  // Only a call without arguments ends here. answer(undefined) has one argument and goes on: for
  // kAny it gives an empty body, for kFile the empty path.
  if (answer->next_index() >= answer->Length()) return Fail(std::move(client), net::ERR_NOT_IMPLEMENTED);
  const v8::Local<v8::Value> result = answer->PeekNext();
  const bool is_object = IsAnswerObject(result);
  binding::Dictionary fields =
      is_object ? binding::Dictionary(isolate, result.As<v8::Object>()) : binding::Dictionary();
  int32_t failure = 0;
  // Comes before everything else, so {failure: -2, data: "x"} ends the load with -2 and its data
  // is never read.
  if (fields.Get("failure", &failure)) return Fail(std::move(client), failure);

  net::UrlResponseHead head = BuildHead(isolate, result);
  std::string location;
  if (head.headers->IsRedirect(&location)) {
    // A relative Location is resolved against the request: status 302 with Location "b" for a
    // standard URL with path /x/a leads to /x/b.
    const net::Url new_url = request.url.Resolve(location);
    if (!new_url.is_valid()) return Fail(std::move(client), net::ERR_INVALID_REDIRECT);
    // The status code and the redirect are taken from the head here, as the next call but one
    // moves it away.
    const net::RedirectInfo redirect = net::ComputeRedirectInfo(request, head.headers->response_code(), new_url);
    ipc::Remote<net::UrlLoaderClient> client_remote(std::move(client));
    client_remote->OnReceiveRedirect(redirect, std::move(head));
    // The client was bound only to send the redirect; unbinding gives its pipe to the redirect
    // loader, which carries on the load. This is the one path that uses target_factory.
    CustomSchemeRedirectLoader::Start(redirect, std::move(loader), request_id, options, request, client_remote.Unbind(),
                                      traffic_annotation, std::move(target_factory));
    return;
  }

  // A scheme declared corsEnabled lets every origin read its responses, unless the handler chose who may.
  const bool allow_every_origin = IsCorsEnabledScheme(request.url);
  if (allow_every_origin) AllowEveryOrigin(head.headers.get());

  v8::Local<v8::Value> data;
  const bool has_data = fields.Get("data", &data);
  std::string text;
  base::FilePath path;
  switch (kind) {
    case SchemeHandlerKind::kBytes:
      // A non-object answer is reported as not implemented, an object without usable bytes as
      // failed. A typed array is itself an object, so it passes this test and is taken as the body
      // directly.
      if (!is_object) return Fail(std::move(client), net::ERR_NOT_IMPLEMENTED);
      if (result->IsArrayBufferView()) {
        return DataBodyWriter::Start(std::move(client), std::move(head), BytesOf(result.As<v8::ArrayBufferView>()));
      }
      if (has_data && data->IsArrayBufferView()) {
        return DataBodyWriter::Start(std::move(client), std::move(head), BytesOf(data.As<v8::ArrayBufferView>()));
      }
      return Fail(std::move(client), net::ERR_FAILED);
    case SchemeHandlerKind::kText:
      // Accepts the text itself or an object with the text in data.
      if (is_object ? fields.Get("data", &text) : binding::Converter<std::string>::FromScript(isolate, result, &text)) {
        return DataBodyWriter::Start(std::move(client), std::move(head), std::move(text));
      }
      return Fail(std::move(client), net::ERR_FAILED);
    case SchemeHandlerKind::kFile: {
      v8::Local<v8::Value> file;
      const bool has_path = is_object ? fields.Get("localFile", &file) && ReadFilePath(isolate, file, &path)
                                      : ReadFilePath(isolate, result, &path);
      if (!has_path) return Fail(std::move(client), net::ERR_FAILED);
      return StartFileResponse(isolate, result, path, request, std::move(loader), std::move(client), std::move(head));
    }
    case SchemeHandlerKind::kFetch: {
      if (!is_object) return Fail(std::move(client), net::ERR_NOT_IMPLEMENTED);
      std::string href;
      // Checked while the client is still held here, so that a missing or invalid address can be
      // reported to it.
      if (!fields.Get("href", &href) || !net::Url(href).is_valid()) return Fail(std::move(client), net::ERR_FAILED);
      // The head built above is not passed on, so the CORS decision travels as a flag.
      return StartFetchResponse(isolate, result.As<v8::Object>(), request, std::move(loader), std::move(client),
                                traffic_annotation, allow_every_origin);
    }
    case SchemeHandlerKind::kStream:
      if (!is_object) return Fail(std::move(client), net::ERR_NOT_IMPLEMENTED);
      return ScriptStreamLoader::StartStreamResponse(isolate, result.As<v8::Object>(), std::move(loader),
                                                     std::move(client), std::move(head));
    case SchemeHandlerKind::kAny: {
      // The type of data, or of the answer itself when it has no data, is tried first; href comes
      // next and localFile last. {data: "hi", href: u} sends "hi", while {data: 5, localFile: p}
      // matches no data type and serves the file.
      const v8::Local<v8::Value> value = has_data ? data : result;
      if (value->IsArrayBufferView()) {
        return DataBodyWriter::Start(std::move(client), std::move(head), BytesOf(value.As<v8::ArrayBufferView>()));
      }
      if (value->IsString()) {
        binding::Converter<std::string>::FromScript(isolate, value, &text);
        return DataBodyWriter::Start(std::move(client), std::move(head), std::move(text));
      }
      if (value->IsNullOrUndefined()) return DataBodyWriter::Start(std::move(client), std::move(head), {});
      if (ScriptStreamLoader::IsStream(isolate, value)) {
        // Passes the whole answer, not `value`: the stream may be the answer itself or sit in its
        // data.
        return ScriptStreamLoader::StartStreamResponse(isolate, result.As<v8::Object>(), std::move(loader),
                                                       std::move(client), std::move(head));
      }
      v8::Local<v8::Value> unused;
      if (is_object && fields.Get("href", &unused)) {
        return StartFetchResponse(isolate, result.As<v8::Object>(), request, std::move(loader), std::move(client),
                                  traffic_annotation, allow_every_origin);
      }
      v8::Local<v8::Value> file;
      if (is_object && fields.Get("localFile", &file)) {
        if (!ReadFilePath(isolate, file, &path)) return Fail(std::move(client), net::ERR_FAILED);
        return StartFileResponse(isolate, result, path, request, std::move(loader), std::move(client), std::move(head));
      }
      return Fail(std::move(client), net::ERR_FAILED);
    }
  }
  // Each case above returns, so only a kind outside the listed ones gets here, and its client
  // still learns that the load ended.
  Fail(std::move(client), net::ERR_FAILED);
}

}  // namespace browser
