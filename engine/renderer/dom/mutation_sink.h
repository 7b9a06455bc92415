#pragma once

// What hears every change to a document's tree once it is made: children inserted and removed, attributes set
// and removed, characters replaced. The DOM's mutation observers are built on it.
//
//   document.set_mutation_sink(std::make_unique<MySink>());
//
// A sink is told after the change, with the tree already consistent; it must not change the tree itself.

#include <string>

namespace dom {

class Node;

class MutationSink {
 public:
  virtual ~MutationSink() = default;
  // `child` was inserted below `parent`; its siblings are where it went.
  virtual void ChildInserted(Node& parent, Node& child) = 0;
  // `child` left `parent`, where it stood between `previous` and `next`.
  virtual void ChildRemoved(Node& parent, Node& child, Node* previous, Node* next) = 0;
  // `old_value` is null when the attribute was not there.
  virtual void AttributeChanged(Node& element, const std::string& name, const std::string* old_value) = 0;
  virtual void DataChanged(Node& node, const std::string& old_data) = 0;
  // The changes between a batch's begin and end are one change to whoever reads them (a script's innerHTML,
  // a fragment's insertion). Batches nest.
  virtual void BeginBatch() {}
  virtual void EndBatch() {}
};

}  // namespace dom
