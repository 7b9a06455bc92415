#pragma once

// The DOM's collections on node wrappers: live ones (childNodes as a NodeList; children, getElementsByTagName
// and getElementsByClassName as HTMLCollections; an element's attributes as a NamedNodeMap of Attr objects)
// read the tree again whenever the document changed since their last read, and static NodeLists
// (querySelectorAll, a mutation record's nodes) keep what they were made with. Items are read by index
// (`list[0]`, `item(0)`), counted by `length` and iterated as arrays are.
//
//   v8::Local<v8::Object> list;
//   if (NewLiveCollection(context, wrapper, CollectionKind::kChildren, "").ToLocal(&list)) ...
//
// A collection whose root's context went is empty.

#include <v8.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/renderer/dom/node.h"
#include "engine/renderer/web/dom_interfaces.h"

namespace web {

// kFormControls: a form's listed elements (form.elements), by FormControlsOf.
enum class CollectionKind { kChildNodes, kChildren, kTagName, kClassName, kFormControls };

// The members and item interceptors of a collection interface (called while DomInterfaces builds).
void DefineCollectionInterface(v8::Isolate* isolate, DomInterfaces::Extra extra,
                               v8::Local<v8::FunctionTemplate> function);

// A live collection of the nodes below the node of `root` (a node wrapper or the document object); childNodes
// and children are the same object every time they are asked for.
v8::MaybeLocal<v8::Object> NewLiveCollection(v8::Local<v8::Context> context, v8::Local<v8::Object> root,
                                             CollectionKind kind, const std::string& argument);
v8::MaybeLocal<v8::Object> NewStaticNodeList(v8::Local<v8::Context> context, v8::Local<v8::Array> items);
// The element's attributes, the same object every time.
v8::MaybeLocal<v8::Object> AttributesOf(v8::Local<v8::Context> context, v8::Local<v8::Object> element);

// The distinct white-space separated words of a value, in order (a class attribute's classes).
std::vector<std::string> HtmlWordsOf(std::string_view value);
// The elements below `root` of a tag name ("*" for all) and of all the classes of a class list, in document order.
std::vector<dom::Node*> ElementsByTagName(const dom::Node& root, const std::string& name);
std::vector<dom::Node*> ElementsByClassName(const dom::Node& root, const std::string& names);
// The listed elements of a form (buttons, field sets, inputs but image ones, objects, outputs, selects, text
// areas) in tree order: those inside it and those of its document whose form attribute names its id.
std::vector<dom::Node*> FormControlsOf(const dom::Node& form);
// The first of `nodes` whose id, else whose name attribute, is `name`; null for none or an empty name.
dom::Node* NamedItemOf(const std::vector<dom::Node*>& nodes, const std::string& name);

}  // namespace web
