#pragma once

// The script objects of a document's nodes in one world's context: one wrapper per node, the same object
// every time it is asked for, until the context is released.
//
//   v8::Local<v8::Object> wrapper = table.WrapperFor(context, node);
//   dom::Node* node = web::NodeWrapperTable::NodeOf(value);   // null for anything else
//
// A wrapper is an instance of its node's interface (dom_interfaces.h) and holds its node in an internal field next to a
// tag that marks it as a node wrapper. Detach clears the fields of every wrapper made here, so that a wrapper a script
// kept past its context's release leads to no node (nodes go with their document, which follows the release).

#include <v8.h>

#include <unordered_map>

#include "engine/renderer/dom/node.h"
#include "engine/renderer/web/dom_interfaces.h"

namespace web {

class NodeWrapperTable {
 public:
  NodeWrapperTable() = default;
  NodeWrapperTable(const NodeWrapperTable&) = delete;
  NodeWrapperTable& operator=(const NodeWrapperTable&) = delete;
  ~NodeWrapperTable() = default;

  // The node's wrapper, made in `context` when there is none yet. Empty when making it threw.
  v8::MaybeLocal<v8::Object> WrapperFor(v8::Local<v8::Context> context, dom::Node& node);
  // Clears every wrapper's fields and forgets the wrappers.
  void Detach(v8::Isolate* isolate);

  static dom::Node* NodeOf(v8::Local<v8::Value> value);

  // The context's DOM interfaces, whose instances the wrappers are.
  DomInterfaces& interfaces() { return interfaces_; }

 private:
  std::unordered_map<const dom::Node*, v8::Global<v8::Object>> wrappers_;
  DomInterfaces interfaces_;
};

}  // namespace web
