#pragma once

// Requests and their bodies as scripts see them.
//
// A request: { method, url, referrer, headers, uploadData } (uploadData only when there is a body).
// A body: an array with one object per element, in order:
//   bytes              { type: "rawData", bytes: Buffer (a copy) }
//   file range         { type: "file", file, filePath, offset, length, modificationTime }
//   data pipe          { type: "blob", blobUUID, dataPipe }   (a BodyPipeHolder and its id)
//   chunked data pipe  { type: "stream", body }              (a ChunkedBodyReader)
// Offsets and lengths are byte counts (exact up to 2**53); a range to the end of the file has length Infinity.
// The modification time is in seconds since the Unix epoch, 0 when the file's age is not checked.
//
// Post data read back: an array whose every entry is an object with a text "type": "rawData" entries need
// "bytes" (binary, under 2**31 bytes), "file" entries "filePath"; "offset" (default 0), "length" (default to the
// end) and "modificationTime" (default none) must be whole non-negative numbers (a length may be Infinity);
// entries of other types are skipped. Any refusal fails the whole list.

#include <v8.h>

#include "engine/base/memory/ref_counted.h"
#include "engine/net/resource_request.h"
#include "engine/net/resource_request_body.h"
#include "src/binding/converter.h"

namespace binding {

template <>
struct Converter<scoped_refptr<net::ResourceRequestBody>> {
  // The element array, or null without a body. Data-pipe and chunked elements hand their getters to the
  // holder or reader made for them.
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const scoped_refptr<net::ResourceRequestBody>& body);
  // Post data.
  static bool FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                         scoped_refptr<net::ResourceRequestBody>* out);
};

template <>
struct Converter<net::ResourceRequest> {
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, const net::ResourceRequest& request);
};

}  // namespace binding
