#pragma once

// Builds a document's tree from HTML text with a conforming HTML5 parser, in document order.
//
//   class Runner : public dom::TreeBuilderClient {
//     dom::BuildStep ElementFinished(dom::Node& element) override { ...run it if a script...; return kContinue; }
//   };
//   dom::BuildTreeFromHtml(html, document, &runner);
//
// The client hears of each element as it enters the tree (its children still to come) and again once its
// children are in; a script element is complete at the second notice and sees exactly the nodes before its
// end in the text. The client may change the tree in a notice; the builder goes on inserting where the text
// says. A client that ends the document (or wants the build to stop) answers kStop, and the builder touches
// nothing afterwards. Neither building nor freeing the parser's tree recurses, whatever the depth.

#include <string_view>

#include "engine/renderer/dom/document.h"

namespace dom {

enum class BuildStep { kContinue, kStop };

class TreeBuilderClient {
 public:
  virtual ~TreeBuilderClient() = default;
  virtual BuildStep ElementInserted(Node& element) { return BuildStep::kContinue; }
  virtual BuildStep ElementFinished(Node& element) { return BuildStep::kContinue; }
};

// Appends the parsed nodes to `document`'s root. `client` may be null. Returns kStop when the client stopped
// the build.
BuildStep BuildTreeFromHtml(std::string_view html, Document& document, TreeBuilderClient* client);

// Parses a whole document below `document_node` (made by Document::CreateDocumentNode), telling no one.
void BuildParsedDocument(std::string_view html, Node& document_node);

// Parses `html` as the children of `context` would be parsed (the HTML fragment parsing of innerHTML and
// insertAdjacentHTML; a document or an element the parser does not know stands for an ordinary container) and
// appends the nodes to `target`, which may be another node than the context (a holder not yet in any tree).
void BuildFragmentFromHtml(std::string_view html, const Node& context, Node& target);

}  // namespace dom
