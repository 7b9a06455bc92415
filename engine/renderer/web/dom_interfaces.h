#pragma once

// The DOM's interface objects of one context: Node, CharacterData, Text, Comment, DocumentType,
// DocumentFragment, Document, HTMLDocument, Element, HTMLElement with the HTML element interfaces of the tags,
// HTMLUnknownElement, SVGElement, MathMLElement, Image, and the collections (NodeList, HTMLCollection,
// NamedNodeMap, Attr). A node's wrapper is an instance of its interface, so `instanceof` and the prototype
// chain answer as in a browser; the members of node wrappers sit once on Node.prototype, and Node.prototype
// continues with EventTarget.prototype.
//
//   DomInterfaces interfaces;                                   // one per world context (NodeWrapperTable)
//   interfaces.Install(context);                                // the constructors on the global
//   v8::Local<v8::Object> wrapper = interfaces.NewWrapper(context, node, field_count).ToLocalChecked();
//
// Text, Comment and DocumentFragment construct nodes of the calling window's document, Image an img element;
// the other constructors throw the TypeError a browser throws.

#include <v8.h>

#include <string>
#include <vector>

#include "engine/renderer/dom/node.h"

namespace web {

class DomInterfaces {
 public:
  // The interfaces besides the nodes' own that other members make instances of.
  enum class Extra { kNodeList, kHtmlCollection, kNamedNodeMap, kAttr };

  DomInterfaces() = default;
  DomInterfaces(const DomInterfaces&) = delete;
  DomInterfaces& operator=(const DomInterfaces&) = delete;
  ~DomInterfaces() = default;

  // Puts the constructors on the context's global and chains Node to the context's EventTarget class when it
  // has one.
  void Install(v8::Local<v8::Context> context);
  // A new object of the node's interface with `field_count` internal fields (the wrapper's).
  v8::MaybeLocal<v8::Object> NewWrapper(v8::Local<v8::Context> context, const dom::Node& node);
  // A new object of an extra interface, made from its instance template (collections intercept their items).
  v8::MaybeLocal<v8::Object> NewExtra(v8::Local<v8::Context> context, Extra extra);
  // The prototype the document object takes.
  v8::MaybeLocal<v8::Object> DocumentPrototype(v8::Local<v8::Context> context);

  void Reset();

  // The internal fields of every node wrapper.
  static constexpr int kWrapperFieldCount = 2;

 private:
  void Build(v8::Isolate* isolate);
  size_t InterfaceOf(const dom::Node& node) const;

  struct Interface {
    std::string name;
    v8::Global<v8::FunctionTemplate> function;
  };
  std::vector<Interface> interfaces_;
  std::vector<v8::Global<v8::FunctionTemplate>> extras_;
};

}  // namespace web
