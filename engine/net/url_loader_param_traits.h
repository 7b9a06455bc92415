/*
 * Each ParamTraits specialization pairs a Write, which puts one type's fields into a payload, with
 * a Read that takes them out again. Nothing written here names a field, so the two must handle the
 * same fields in the same order, and a change to one needs the same change in the other. The
 * larger records call the traits of their members: a request goes through those for URLs, headers
 * and the body, and the body through those for paths, times and pipe ends. Read returns false as
 * soon as a value cannot be read, and the caller must then discard the target, which may be partly
 * filled.
 */
#pragma once

// How the records of a load travel in a call to another process (engine/ipc/param_traits.h): the request with
// its body, the response head, redirects and the completion status, so that a loader factory, its loaders and
// their clients may sit on either side of a channel. A body's pipe getters travel as pipe ends; a getter that
// was already handed out arrives as an empty one. URLs travel as their text and are parsed again on arrival.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/memory/ref_counted.h"
#include "engine/base/time.h"
#include "engine/ipc/param_traits.h"
#include "engine/ipc/pipe_endpoint.h"
#include "engine/net/http_request_headers.h"
#include "engine/net/http_response_headers.h"
#include "engine/net/redirect_info.h"
#include "engine/net/resource_request.h"
#include "engine/net/resource_request_body.h"
#include "engine/net/traffic_annotation.h"
#include "engine/net/url.h"
#include "engine/net/url_loader_completion_status.h"
#include "engine/net/url_response_head.h"

namespace ipc {

// The path travels as its plain value, and the target is assigned only once the string has been
// read.
template <>
struct ParamTraits<base::FilePath> {
  static void Write(PayloadWriter& writer, const base::FilePath& path) { writer.WriteString(path.value()); }
  static bool Read(PayloadReader& reader, base::FilePath* path) {
    std::string value;
    if (!reader.ReadString(&value)) return false;
    *path = base::FilePath(value);
    return true;
  }
};

// Wall-clock time travels as whole microseconds since the Windows epoch, so both ends must convert
// with the same unit and epoch. A file element's expected modification time takes this route.
template <>
struct ParamTraits<base::Time> {
  static void Write(PayloadWriter& writer, const base::Time& time) {
    writer.WriteInt64(time.ToDeltaSinceWindowsEpoch().InMicroseconds());
  }
  static bool Read(PayloadReader& reader, base::Time* time) {
    int64_t microseconds;
    if (!reader.ReadInt64(&microseconds)) return false;
    *time = base::Time::FromDeltaSinceWindowsEpoch(base::TimeDelta::FromMicroseconds(microseconds));
    return true;
  }
};

// The monotonic clock is the machine's, so both processes count from the same origin.
template <>
struct ParamTraits<base::TimeTicks> {
  // Ticks 1.5 seconds after the origin travel as 1500000, which Read adds to a default TimeTicks.
  static void Write(PayloadWriter& writer, const base::TimeTicks& ticks) {
    writer.WriteInt64(ticks.since_origin().InMicroseconds());
  }
  static bool Read(PayloadReader& reader, base::TimeTicks* ticks) {
    int64_t microseconds;
    if (!reader.ReadInt64(&microseconds)) return false;
    *ticks = base::TimeTicks() + base::TimeDelta::FromMicroseconds(microseconds);
    return true;
  }
};

// An invalid URL has an empty spec, which parses to an invalid URL again. Text that does not parse
// therefore does not fail the read: the receiver gets true and has to ask is_valid(). Parts that
// an invalid URL had kept from its parsing do not travel.
template <>
struct ParamTraits<net::Url> {
  static void Write(PayloadWriter& writer, const net::Url& url) { writer.WriteString(url.spec()); }
  static bool Read(PayloadReader& reader, net::Url* url) {
    std::string spec;
    if (!reader.ReadString(&spec)) return false;
    *url = net::Url(spec);
    return true;
  }
};

template <>
struct ParamTraits<net::HttpRequestHeaders> {
  static void Write(PayloadWriter& writer, const net::HttpRequestHeaders& headers) {
    // The count goes first because nothing marks the end of the list; Read uses it to know how
    // many name and value pairs follow.
    writer.WriteUint32(static_cast<uint32_t>(headers.headers().size()));
    for (const net::HttpRequestHeaders::Header& header : headers.headers()) {
      writer.WriteString(header.name);
      writer.WriteString(header.value);
    }
  }
  static bool Read(PayloadReader& reader, net::HttpRequestHeaders* headers) {
    uint32_t count;
    if (!reader.ReadCount(&count, 2)) return false;
    // Headers the target already held would otherwise stay among those read. From here on a failed
    // read leaves the target with just the headers read so far.
    headers->Clear();
    for (uint32_t i = 0; i < count; ++i) {
      std::string name, value;
      if (!reader.ReadString(&name) || !reader.ReadString(&value)) return false;
      headers->SetHeader(name, value);
    }
    return true;
  }
};

template <>
struct ParamTraits<net::TrafficAnnotation> {
  static void Write(PayloadWriter& writer, const net::TrafficAnnotation& annotation) {
    writer.WriteInt32(annotation.unique_id_hash_code);
  }
  static bool Read(PayloadReader& reader, net::TrafficAnnotation* annotation) {
    return reader.ReadInt32(&annotation->unique_id_hash_code);
  }
};

// A null body and a body without elements are told apart.
template <>
struct ParamTraits<scoped_refptr<net::ResourceRequestBody>> {
  // These numbers are the payload's own and do not depend on the values of DataElement::Kind,
  // which Write maps to them by name. Both processes must agree on them, so a new kind needs a new
  // number and a case in both switches.
  enum Kind : int32_t { kBytes = 0, kFile = 1, kDataPipe = 2, kChunkedDataPipe = 3 };

  // Takes the body by non-const reference because writing takes the pipe getters out of its
  // elements. The payload is a presence flag, a count, then a kind and its data for each element:
  // a body of one bytes element gives true, 1, 0 and the bytes, a body without elements true and
  // 0, and a null body just false.
  static void Write(PayloadWriter& writer, scoped_refptr<net::ResourceRequestBody>& body) {
    writer.WriteBool(body != nullptr);
    if (!body) return;
    writer.WriteUint32(static_cast<uint32_t>(body->elements().size()));
    for (net::DataElement& element : body->elements()) {
      switch (element.kind()) {
        case net::DataElement::Kind::kBytes:
          writer.WriteInt32(kBytes);
          writer.WriteBytes(element.bytes().bytes.data(), element.bytes().bytes.size());
          break;
        case net::DataElement::Kind::kFile:
          writer.WriteInt32(kFile);
          ParamTraits<base::FilePath>::Write(writer, element.file().path);
          writer.WriteUint64(element.file().offset);
          writer.WriteUint64(element.file().length);
          ParamTraits<base::Time>::Write(writer, element.file().expected_modification_time);
          break;
        case net::DataElement::Kind::kDataPipe: {
          writer.WriteInt32(kDataPipe);
          // The pipe end moves into the payload, so the sender's element can no longer supply it
          // afterwards. The flag written next is needed because a getter taken earlier leaves no
          // pipe end to write, and Read must know whether one follows.
          ipc::PendingRemote<net::DataPipeGetter> getter = element.TakeDataPipeGetter();
          writer.WriteBool(getter.is_valid());
          if (getter.is_valid()) ParamTraits<ipc::PendingRemote<net::DataPipeGetter>>::Write(writer, getter);
          break;
        }
        case net::DataElement::Kind::kChunkedDataPipe: {
          writer.WriteInt32(kChunkedDataPipe);
          ipc::PendingRemote<net::ChunkedDataPipeGetter> getter = element.TakeChunkedDataPipeGetter();
          writer.WriteBool(getter.is_valid());
          if (getter.is_valid()) ParamTraits<ipc::PendingRemote<net::ChunkedDataPipeGetter>>::Write(writer, getter);
          break;
        }
      }
    }
  }

  // Builds the body in a local object and hands it over only after the last element, so a failure
  // halfway leaves the caller's pointer as it was.
  static bool Read(PayloadReader& reader, scoped_refptr<net::ResourceRequestBody>* body) {
    bool present;
    if (!reader.ReadBool(&present)) return false;
    if (!present) {
      *body = nullptr;
      return true;
    }
    uint32_t count;
    if (!reader.ReadCount(&count, 4)) return false;
    auto result = base::MakeRefCounted<net::ResourceRequestBody>();
    for (uint32_t i = 0; i < count; ++i) {
      int32_t kind;
      if (!reader.ReadInt32(&kind)) return false;
      switch (kind) {
        case kBytes: {
          std::vector<uint8_t> bytes;
          if (!reader.ReadBytes(&bytes)) return false;
          result->AppendBytes(std::move(bytes));
          break;
        }
        case kFile: {
          base::FilePath path;
          uint64_t offset, length;
          base::Time modification_time;
          // The order is path, offset, length, time, as in Write. Offset and length have the same
          // type, so swapping them on one side would not fail the read but would select the wrong
          // range.
          if (!ParamTraits<base::FilePath>::Read(reader, &path) || !reader.ReadUint64(&offset) ||
              !reader.ReadUint64(&length) || !ParamTraits<base::Time>::Read(reader, &modification_time)) {
            return false;
          }
          result->AppendFileRange(std::move(path), offset, length, modification_time);
          break;
        }
        case kDataPipe: {
          ipc::PendingRemote<net::DataPipeGetter> getter;
          // A getter flagged as absent still becomes an element, holding an empty pipe end, so the
          // number and order of the elements match the sender's.
          if (!ReadGetter(reader, &getter)) return false;
          result->AppendDataPipe(std::move(getter));
          break;
        }
        case kChunkedDataPipe: {
          ipc::PendingRemote<net::ChunkedDataPipeGetter> getter;
          if (!ReadGetter(reader, &getter)) return false;
          result->AppendChunkedDataPipe(std::move(getter));
          break;
        }
        default:
          // The data of an unknown kind has no known layout, so the reader could not find where
          // the next element starts; the whole body is refused.
          return false;
      }
    }
    *body = std::move(result);
    return true;
  }

 private:
  // Serves both getter types. When the flag is false nothing more is read: the result is true and
  // the getter stays empty as the caller made it. It returns false when the flag itself, or a pipe
  // end announced by it, cannot be read.
  template <typename Getter>
  static bool ReadGetter(PayloadReader& reader, ipc::PendingRemote<Getter>* getter) {
    bool valid;
    if (!reader.ReadBool(&valid)) return false;
    return !valid || ParamTraits<ipc::PendingRemote<Getter>>::Read(reader, getter);
  }
};

template <>
struct ParamTraits<net::ResourceRequest> {
  // The request is non-const because its body is: writing it uses up the body's pipe getters, so
  // the same request cannot be written a second time with them intact.
  static void Write(PayloadWriter& writer, net::ResourceRequest& request) {
    writer.WriteString(request.method);
    ParamTraits<net::Url>::Write(writer, request.url);
    ParamTraits<net::Url>::Write(writer, request.referrer);
    ParamTraits<net::HttpRequestHeaders>::Write(writer, request.headers);
    ParamTraits<scoped_refptr<net::ResourceRequestBody>>::Write(writer, request.request_body);
    writer.WriteInt32(static_cast<int32_t>(request.resource_type));
    writer.WriteInt32(request.priority);
    writer.WriteInt32(request.load_flags);
  }
  static bool Read(PayloadReader& reader, net::ResourceRequest* request) {
    // The && chain runs left to right and stops at the first failure, which makes its order the
    // payload's order. It has to follow Write exactly; swapping neighbours of the same type, such
    // as priority and load_flags, would go unnoticed and exchange their values.
    return reader.ReadString(&request->method) && ParamTraits<net::Url>::Read(reader, &request->url) &&
           ParamTraits<net::Url>::Read(reader, &request->referrer) &&
           ParamTraits<net::HttpRequestHeaders>::Read(reader, &request->headers) &&
           ParamTraits<scoped_refptr<net::ResourceRequestBody>>::Read(reader, &request->request_body) &&
           ReadResourceType(reader, &request->resource_type) && reader.ReadInt32(&request->priority) &&
           reader.ReadInt32(&request->load_flags);
  }

 private:
  // Any number the engine gives a type to; anything else is the catch-all.
  static bool ReadResourceType(PayloadReader& reader, net::ResourceType* type) {
    // With the bound at 11, a value of 11 is cast as it is, while 12 or -1 becomes kOther; only a
    // number that cannot be read fails the request. A type numbered above 11 arrives as kOther
    // until the bound is raised.
    int32_t value;
    if (!reader.ReadInt32(&value)) return false;
    *type = (value >= 0 && value <= 11) ? static_cast<net::ResourceType>(value) : net::ResourceType::kOther;
    return true;
  }
};

// Null headers and an empty set are told apart.
template <>
struct ParamTraits<scoped_refptr<net::HttpResponseHeaders>> {
  static void Write(PayloadWriter& writer, const scoped_refptr<net::HttpResponseHeaders>& headers) {
    writer.WriteBool(headers != nullptr);
    if (!headers) return;
    // The status line precedes the headers because Read needs it first, to construct the object
    // that the headers are then added to.
    writer.WriteString(headers->status_line());
    writer.WriteUint32(static_cast<uint32_t>(headers->headers().size()));
    for (const net::HttpResponseHeaders::Header& header : headers->headers()) {
      writer.WriteString(header.name);
      writer.WriteString(header.value);
    }
  }
  static bool Read(PayloadReader& reader, scoped_refptr<net::HttpResponseHeaders>* headers) {
    bool present;
    if (!reader.ReadBool(&present)) return false;
    if (!present) {
      *headers = nullptr;
      return true;
    }
    std::string status_line;
    uint32_t count;
    if (!reader.ReadString(&status_line) || !reader.ReadCount(&count, 2)) return false;
    // The set is filled here and assigned at the end, so a failed read does not replace the
    // headers the caller had.
    auto result = base::MakeRefCounted<net::HttpResponseHeaders>(status_line);
    for (uint32_t i = 0; i < count; ++i) {
      std::string name, value;
      if (!reader.ReadString(&name) || !reader.ReadString(&value)) return false;
      result->AddHeader(name, value);
    }
    *headers = std::move(result);
    return true;
  }
};

template <>
struct ParamTraits<net::UrlResponseHead> {
  // The two times go as ticks, and the headers may be null, which their own traits record with a
  // flag. The mime type, charset and remote address are all strings, so an order that differs from
  // Read's could mix them up without an error.
  static void Write(PayloadWriter& writer, net::UrlResponseHead& head) {
    ParamTraits<base::TimeTicks>::Write(writer, head.request_start);
    ParamTraits<base::TimeTicks>::Write(writer, head.response_start);
    ParamTraits<scoped_refptr<net::HttpResponseHeaders>>::Write(writer, head.headers);
    writer.WriteString(head.mime_type);
    writer.WriteString(head.charset);
    writer.WriteInt64(head.content_length);
    writer.WriteBool(head.did_mime_sniff);
    writer.WriteString(head.remote_address);
  }
  static bool Read(PayloadReader& reader, net::UrlResponseHead* head) {
    return ParamTraits<base::TimeTicks>::Read(reader, &head->request_start) &&
           ParamTraits<base::TimeTicks>::Read(reader, &head->response_start) &&
           ParamTraits<scoped_refptr<net::HttpResponseHeaders>>::Read(reader, &head->headers) &&
           reader.ReadString(&head->mime_type) && reader.ReadString(&head->charset) &&
           reader.ReadInt64(&head->content_length) && reader.ReadBool(&head->did_mime_sniff) &&
           reader.ReadString(&head->remote_address);
  }
};

// The site travels as its representative URL, from which it is made again.
template <>
struct ParamTraits<net::RedirectInfo> {
  static void Write(PayloadWriter& writer, const net::RedirectInfo& info) {
    writer.WriteInt32(info.status_code);
    writer.WriteString(info.new_method);
    ParamTraits<net::Url>::Write(writer, info.new_url);
    // A null site has no URL to send, so an empty string stands for it; Read turns that back into
    // a default SiteForCookies.
    writer.WriteString(info.new_site_for_cookies.IsNull() ? std::string()
                                                          : info.new_site_for_cookies.RepresentativeUrl().spec());
    writer.WriteString(info.new_referrer);
    writer.WriteBool(info.insecure_scheme_was_upgraded);
    writer.WriteBool(info.is_signed_exchange_fallback_redirect);
  }
  static bool Read(PayloadReader& reader, net::RedirectInfo* info) {
    std::string site;
    // The site's text is read into a local, in its place between new_url and new_referrer, and
    // converted only after the remaining fields have arrived. The other fields are written
    // straight into the target.
    if (!reader.ReadInt32(&info->status_code) || !reader.ReadString(&info->new_method) ||
        !ParamTraits<net::Url>::Read(reader, &info->new_url) || !reader.ReadString(&site) ||
        !reader.ReadString(&info->new_referrer) || !reader.ReadBool(&info->insecure_scheme_was_upgraded) ||
        !reader.ReadBool(&info->is_signed_exchange_fallback_redirect)) {
      return false;
    }
    info->new_site_for_cookies = site.empty() ? net::SiteForCookies() : net::SiteForCookies::FromUrl(net::Url(site));
    return true;
  }
};

template <>
struct ParamTraits<net::UrlLoaderCompletionStatus> {
  static void Write(PayloadWriter& writer, const net::UrlLoaderCompletionStatus& status) {
    writer.WriteInt32(status.error_code);
    writer.WriteInt64(status.encoded_data_length);
    writer.WriteInt64(status.encoded_body_length);
    writer.WriteInt64(status.decoded_body_length);
  }
  static bool Read(PayloadReader& reader, net::UrlLoaderCompletionStatus* status) {
    int32_t error_code;
    if (!reader.ReadInt32(&error_code)) return false;
    // The error code is stored before the byte counts are read, so a target can hold a new code
    // beside old counts when Read returns false.
    status->error_code = error_code;
    return reader.ReadInt64(&status->encoded_data_length) && reader.ReadInt64(&status->encoded_body_length) &&
           reader.ReadInt64(&status->decoded_body_length);
  }
};

}  // namespace ipc
