#pragma once

// Changes that scripts make to a frame's document tree, with what they do to child frames: an iframe element
// that enters the document asks the frame's client for a child frame; a removed subtree takes along every
// child frame whose owner element it holds (each detached through the client, in document order). A subtree
// moved within the document loses its frames and gets new ones, as in a browser. A change to a data list's
// options is told to the frame's autofill client for each input that names the list, once the change is made.
//
//   web::AppendChildFromScript(frame, *frame.document().body(), iframe);   // a child frame is asked for
//   web::RemoveFromScript(frame, iframe);                                  // and detached again

#include <string>
#include <string_view>

#include "engine/renderer/dom/node.h"

namespace web {

class Frame;

// False, and nothing changes, when the tree refuses the child (dom::Node::AppendChild) or either node is not
// of the frame's document.
bool AppendChildFromScript(Frame& frame, dom::Node& parent, dom::Node& child);
// As AppendChildFromScript, before `reference` (a child of `parent`; null: at the end). Both insert a
// fragment's children in its place, in order.
bool InsertBeforeFromScript(Frame& frame, dom::Node& parent, dom::Node& child, dom::Node* reference);
// Nothing for a node without a parent or of another document.
void RemoveFromScript(Frame& frame, dom::Node& node);
// Sets an attribute of an element of the frame's document (`name` in lower case).
void SetAttributeFromScript(Frame& frame, dom::Node& element, const std::string& name, std::string_view value);

// The child frame of `frame` whose owner is `element`, or null.
Frame* ChildFrameOwnedBy(Frame& frame, const dom::Node& element);

}  // namespace web
