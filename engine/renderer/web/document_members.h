#pragma once

// The Document members of a world's `document` object beside its node members (node_members.h): the factories
// of nodes, head, title both ways and activeElement (readyState is the page members'), all of the calling frame's
// current document; the members of the other documents; DOMParser.

#include <v8.h>

namespace web {

void InstallDocumentMembers(v8::Local<v8::Context> context, v8::Local<v8::Object> document);
// Document.prototype's members for any document node, a DOMParser's documents among them (the window's
// `document` object has its own): documentElement, head, body and title.
void InstallDocumentNodeMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> prototype);
// DOMParser, whose parseFromString parses "text/html" into a document of its own (its scripts do not run);
// the XML types are not built and throw NotSupportedError.
void InstallDomParser(v8::Local<v8::Context> context);

}  // namespace web
