/*
 * Defines document.cookie as an accessor whose getter and setter each look up the calling frame's
 * cookie client and pass the text through. Nothing is cached between calls, so a frame that moved
 * to another URL or lost its client is judged as it stands at the call.
 */
#include "engine/renderer/web/document_cookie_member.h"

#include <string>

#include "engine/renderer/web/cookie_jar_client.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/script_calls.h"
#include "engine/renderer/web/script_text.h"

namespace web {
namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;

// The client of the calling frame when its document may have cookies; null otherwise.
CookieJarClient* CookieClientOf(const Info& info) {
  // CallingFrame needs somewhere to put the world; it plays no part here.
  int world = 0;
  Frame* frame = CallingFrame(info, &world);
  if (!frame || !frame->cookie_jar_client()) return nullptr;
  const net::Url& url = frame->url();
  if (!url.SchemeIs("http") && !url.SchemeIs("https")) return nullptr;
  return frame->cookie_jar_client();
}

}  // namespace

void InstallDocumentCookieMember(v8::Local<v8::Context> context, v8::Local<v8::Object> document) {
  v8::Isolate* isolate = context->GetIsolate();
  // Both callbacks capture nothing, as V8 takes them as plain function pointers; the frame comes
  // from the call.
  v8::Local<v8::Function> getter =
      v8::Function::New(context, [](const Info& info) {
        CookieJarClient* client = CookieClientOf(info);
        info.GetReturnValue().Set(ScriptText(info.GetIsolate(), client ? client->Cookies() : std::string()));
      }).ToLocalChecked();
  v8::Local<v8::Function> setter = v8::Function::New(context, [](const Info& info) {
                                     CookieJarClient* client = CookieClientOf(info);
                                     if (!client || info.Length() < 1) return;
                                     client->SetCookie(Utf8Of(info.GetIsolate(), info[0]));
                                   }).ToLocalChecked();
  document->SetAccessorProperty(ScriptText(isolate, "cookie"), getter, setter);
}

}  // namespace web
