#pragma once

// The Document members of a world's `document` object beside its node members (node_members.h): the factories
// of nodes, head, title both ways and activeElement (readyState is the page members'), all of the calling frame's
// current document.

#include <v8.h>

namespace web {

void InstallDocumentMembers(v8::Local<v8::Context> context, v8::Local<v8::Object> document);

}  // namespace web
