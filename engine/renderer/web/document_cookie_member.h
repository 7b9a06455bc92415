#pragma once

// document.cookie on a frame's document object: reading gives the cookies of the frame's URL that scripts may
// see, assigning sets one cookie line, both through the frame's cookie-jar client (cookie_jar_client.h).
// Documents of schemes other than http and https, and frames without a client, read "" and set nothing.

#include <v8.h>

namespace web {

void InstallDocumentCookieMember(v8::Local<v8::Context> context, v8::Local<v8::Object> document);

}  // namespace web
