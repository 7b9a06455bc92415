#pragma once

// MutationObserver in a frame context: a context's observers hear the changes to the frame's document tree
// (children, attributes, characters; subtree, old values and attribute filters as asked) as MutationRecords,
// delivered together in a microtask. The first observe() of a document gives it the sink that hands each change
// to the contexts that observe; a script's change of many children at once (innerHTML, textContent, a
// fragment's insertion) is one record, as in a browser.
//
//   InstallMutationObservers(context);            // with the window's members
//   { ScopedMutationBatch batch(frame); ... }     // the changes made meanwhile are one record per target

#include <v8.h>

namespace dom {
class Document;
}

namespace web {

class Frame;

void InstallMutationObservers(v8::Local<v8::Context> context);

class ScopedMutationBatch {
 public:
  explicit ScopedMutationBatch(Frame& frame);
  ScopedMutationBatch(const ScopedMutationBatch&) = delete;
  ScopedMutationBatch& operator=(const ScopedMutationBatch&) = delete;
  ~ScopedMutationBatch();

 private:
  Frame& frame_;
  dom::Document* const document_;
};

}  // namespace web
