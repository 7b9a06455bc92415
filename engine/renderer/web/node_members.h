#pragma once

// The members of Node, ParentNode, ChildNode and Element on the node wrappers' template, and on each world's
// `document` object (its node members answer for the document node): the tree as the page walks it, its
// changes (through tree_mutation.h, so child frames follow), attributes, classList, innerHTML and outerHTML
// through the HTML parser's fragment mode, and the selector members on the one selector engine (css/).
//
// The collections (childNodes, children, attributes, querySelectorAll, getElementsBy*) are node_collections.h's;
// a template's markup and `content` are its contents; a selector that does not parse throws the SyntaxError
// DOMException a browser throws.

#include <v8.h>

namespace web {

void InstallNodeMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> node_template);

}  // namespace web
