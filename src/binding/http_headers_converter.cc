/*
 * Turns HTTP header collections into script objects and back. Response headers are grouped by
 * lower-cased name on the way out and rebuilt line by line on the way in, where one bad entry
 * rejects everything. Request headers are written one by one and read through a base::Value
 * dictionary, where bad entries are dropped instead. Both readers fill a local collection and move
 * it to the output at the end, so a failure leaves the output as it was.
 */
#include "src/binding/http_headers_converter.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/strings/string_util.h"
#include "engine/base/values/values.h"
#include "engine/net/http_util.h"
#include "src/binding/dictionary.h"
#include "src/binding/value_converter.h"

namespace binding {

namespace {

// String(value), or false when that throws.
bool ToText(v8::Isolate* isolate, v8::Local<v8::Value> value, std::string* out) {
  v8::Local<v8::String> text;
  // Conversion can run a script toString, and a symbol throws, which leaves the handle empty.
  if (!value->ToString(isolate->GetCurrentContext()).ToLocal(&text)) return false;
  return Converter<std::string>::FromScript(isolate, text, out);
}

}  // namespace

bool IsValidHeaderName(std::string_view name) { return net::HttpUtil::IsValidHeaderName(name); }

bool IsValidHeaderValue(std::string_view value) { return net::HttpUtil::IsValidHeaderValue(value); }

v8::Local<v8::Value> Converter<scoped_refptr<net::HttpResponseHeaders>>::ToScript(
    v8::Isolate* isolate, const scoped_refptr<net::HttpResponseHeaders>& headers) {
  v8::EscapableHandleScope scope(isolate);
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  if (!headers) return scope.Escape(dict.GetHandle());
  // In order of each name's first line.
  std::vector<std::pair<std::string, std::vector<std::string>>> grouped;
  // Names are compared in lower case, so the lines "Set-Cookie: a=1", "X-A: 1" and "set-cookie:
  // b=2" give "set-cookie" with both values, then "x-a" with one. The linear search keeps
  // first-seen order, which a sorted map would lose.
  for (const net::HttpResponseHeaders::Header& header : headers->headers()) {
    std::string name = base::ToLowerASCII(header.name);
    auto found = std::find_if(grouped.begin(), grouped.end(), [&](const auto& entry) { return entry.first == name; });
    if (found == grouped.end()) {
      grouped.emplace_back(std::move(name), std::vector<std::string>{header.value});
    } else {
      found->second.push_back(header.value);
    }
  }
  for (const auto& [name, values] : grouped) dict.Set(name, values);
  return scope.Escape(dict.GetHandle());
}

bool Converter<scoped_refptr<net::HttpResponseHeaders>>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                                                    scoped_refptr<net::HttpResponseHeaders>* out) {
  if (value.IsEmpty() || !value->IsObject()) return false;
  v8::HandleScope scope(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> object = value.As<v8::Object>();
  v8::Local<v8::Array> names;
  // Lists own enumerable string keys only, so inherited properties and symbols add no headers. It
  // is empty when a proxy trap throws.
  if (!object->GetOwnPropertyNames(context).ToLocal(&names)) return false;

  auto headers = base::MakeRefCounted<net::HttpResponseHeaders>();
  // Shared by the array and single-value paths, so both apply the same text conversion and value
  // check before a line is added.
  auto add_line = [&](const std::string& name, v8::Local<v8::Value> element) {
    std::string text;
    if (!ToText(isolate, element, &text) || !IsValidHeaderValue(text)) return false;
    headers->AddHeader(name, text);
    return true;
  };
  // An integer-like key may arrive as a number, so ToText makes the name, while the original key
  // is used for the lookup.
  for (uint32_t i = 0; i < names->Length(); ++i) {
    v8::Local<v8::Value> key;
    v8::Local<v8::Value> header_value;
    std::string name;
    if (!names->Get(context, i).ToLocal(&key) || !ToText(isolate, key, &name) || !IsValidHeaderName(name) ||
        !object->Get(context, key).ToLocal(&header_value)) {
      return false;
    }
    // An empty array adds no line and still succeeds. Length is read again on each pass because
    // converting an element can run script that resizes the array.
    if (header_value->IsArray()) {
      v8::Local<v8::Array> lines = header_value.As<v8::Array>();
      for (uint32_t j = 0; j < lines->Length(); ++j) {
        v8::Local<v8::Value> element;
        if (!lines->Get(context, j).ToLocal(&element) || !add_line(name, element)) return false;
      }
    } else if (!add_line(name, header_value)) {
      return false;
    }
  }
  *out = std::move(headers);
  return true;
}

v8::Local<v8::Value> Converter<net::HttpRequestHeaders>::ToScript(v8::Isolate* isolate,
                                                                  const net::HttpRequestHeaders& headers) {
  v8::EscapableHandleScope scope(isolate);
  Dictionary dict = Dictionary::CreateEmpty(isolate);
  for (const net::HttpRequestHeaders::Header& header : headers.headers()) dict.Set(header.name, header.value);
  return scope.Escape(dict.GetHandle());
}

bool Converter<net::HttpRequestHeaders>::FromScript(v8::Isolate* isolate, v8::Local<v8::Value> value,
                                                    net::HttpRequestHeaders* out) {
  base::Value::Dict dict;
  if (!Converter<base::Value::Dict>::FromScript(isolate, value, &dict)) return false;
  net::HttpRequestHeaders headers;
  for (const auto& [name, entry] : dict) {
    // Skipping keeps the remaining entries: with one numeric value and one string value, only the
    // string header is set and the read succeeds.
    if (!entry.is_string() || !IsValidHeaderName(name) || !IsValidHeaderValue(entry.GetString())) continue;
    headers.SetHeader(name, entry.GetString());
  }
  *out = std::move(headers);
  return true;
}

}  // namespace binding
