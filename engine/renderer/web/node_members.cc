/*
 * Gives node objects the properties and methods through which page scripts walk, query and change
 * the DOM. A callback resolves its receiver into a frame, a world and a node, and leaves the
 * result unset when that fails. Nodes go back to script as wrappers of the calling world;
 * insertions and removals go through the FromScript helpers, and a refused insertion becomes a
 * HierarchyRequestError. classList and dataset are separate objects, made on first use and tied to
 * their element's wrapper by private keys. They keep no copy of the attributes, so calls on them
 * read the element anew.
 */
#include "engine/renderer/web/node_members.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/renderer/css/selector_matcher.h"
#include "engine/renderer/css/selector_parser.h"
#include "engine/renderer/dom/document.h"
#include "engine/renderer/dom/html_serializer.h"
#include "engine/renderer/dom/html_tree_builder.h"
#include "engine/renderer/web/dom_exception.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_script_contexts.h"
#include "engine/renderer/web/mutation_observers.h"
#include "engine/renderer/web/node_collections.h"
#include "engine/renderer/web/script_calls.h"
#include "engine/renderer/web/script_text.h"
#include "engine/renderer/web/tree_mutation.h"

namespace web {
namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;

// The frame, world and node of a call on a node; a call whose context or node is gone does nothing.
struct NodeCall {
  // Both pointers must be set for a call to go on. ok() tests them together, and callbacks ask it
  // before they touch either.
  Frame* frame = nullptr;
  // Filled in by CallingFrame and handed on by Wrap, so the nodes a call returns are wrapped for
  // the world the call came from.
  int world = 0;
  dom::Node* node = nullptr;
  explicit NodeCall(const Info& info) {
    frame = CallingFrame(info, &world);
    node = ThisNode(info);
    // A wrapper may still refer to a node of a document other than the frame's present one. Such a
    // node is treated as gone, so the code after ok() can rely on node and frame sharing one
    // document.
    if (node && frame && &node->document() != &frame->document()) node = nullptr;
  }
  bool ok() const { return frame && node; }
  // Dereferences frame, so ok() must have held. A null `other` gives script null, which lets
  // callers pass parent() or next_sibling() without a test.
  v8::Local<v8::Value> Wrap(dom::Node* other) const { return WrapperOrNull(*frame, world, other); }
};

// Changes A to Z only, so the bytes of longer UTF-8 characters stay intact and the locale has no
// say. 'A' is 0x41; setting bit 0x20 gives 0x61, 'a'.
std::string AsciiLower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c); });
  return text;
}

// The reverse of AsciiLower: clearing bit 0x20 turns 'd' (0x64) into 'D' (0x44), and other bytes
// pass unchanged.
std::string AsciiUpper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c & ~0x20 : c); });
  return text;
}

// The five characters HTML counts as white space. Unlike std::isspace, this leaves out the
// vertical tab and does not depend on the locale.
bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Where a browser names the interface of a failed call.
std::string Failed(const char* method, const char* interface, const std::string& what) {
  // The first piece is made a std::string because two char pointers cannot be added. "matches" and
  // "Element" give "Failed to execute 'matches' on 'Element': " and then the reason.
  return std::string("Failed to execute '") + method + "' on '" + interface + "': " + what;
}

// The text behind nodeName. HTML elements answer in upper case, so div gives DIV, while elements
// of other namespaces keep the case of their local name.
std::string NameOf(const dom::Node& node) {
  switch (node.type()) {
    case dom::NodeType::kElement:
      return node.element_namespace() == dom::ElementNamespace::kHtml ? AsciiUpper(node.local_name())
                                                                      : node.local_name();
    case dom::NodeType::kText:
      return "#text";
    case dom::NodeType::kComment:
      return "#comment";
    case dom::NodeType::kDocument:
      return "#document";
    case dom::NodeType::kDocumentType:
      // For a document type data() serves as the name, whereas for texts and comments it is the
      // content and the name is a fixed word.
      return node.data();
    case dom::NodeType::kDocumentFragment:
      return "#document-fragment";
  }
  // The switch has no default, so a compiler that checks enum switches can point to a node type
  // added later. Until it is handled here, such a type has an empty name.
  return {};
}

// These are the DOM standard's node type constants, which page scripts compare with as plain
// numbers. They must stay as they are even if dom::NodeType is reordered.
int NodeTypeNumber(const dom::Node& node) {
  switch (node.type()) {
    case dom::NodeType::kElement:
      return 1;
    case dom::NodeType::kText:
      return 3;
    case dom::NodeType::kComment:
      return 8;
    case dom::NodeType::kDocument:
      return 9;
    case dom::NodeType::kDocumentType:
      return 10;
    case dom::NodeType::kDocumentFragment:
      return 11;
  }
  // The DOM gives 0 to no node type, so an unhandled type cannot pass for another one.
  return 0;
}

// Tells the nodes whose text nodeValue and data read and write. For the same nodes children and
// innerHTML leave their result unset, which script sees as undefined.
bool IsCharacterData(const dom::Node& node) {
  return node.type() == dom::NodeType::kText || node.type() == dom::NodeType::kComment;
}

// Walks in the direction of `step` to the first element and gives null when the siblings run out.
// The starting node counts too, so nextElementSibling has to start from next_sibling(); starting
// from the element itself would return that element.
dom::Node* ElementStep(dom::Node* node, dom::Node* (dom::Node::*step)() const) {
  while (node && !node->IsElement()) node = (node->*step)();
  return node;
}

// Copies the child list in tree order, so later changes to the tree do not alter the result. With
// `elements_only`, a paragraph that holds a text, one element and another text gives a list of
// one.
std::vector<dom::Node*> ChildrenOf(const dom::Node& node, bool elements_only) {
  std::vector<dom::Node*> children;
  for (dom::Node* child = node.first_child(); child; child = child->next_sibling()) {
    if (!elements_only || child->IsElement()) children.push_back(child);
  }
  return children;
}

// Wraps the nodes for the calling world in the order given. The values are collected first so that
// the array is made in a single call, without setting its items one by one.
v8::Local<v8::Array> ArrayOf(const NodeCall& call, const std::vector<dom::Node*>& nodes) {
  v8::Isolate* isolate = call.frame->script_contexts().isolate();
  std::vector<v8::Local<v8::Value>> values;
  values.reserve(nodes.size());
  for (dom::Node* node : nodes) values.push_back(call.Wrap(node));
  return v8::Array::New(isolate, values.data(), values.size());
}

// Asks for the first child again on each pass instead of keeping a pointer to the next one, since
// a removal may let script change the list. When the removed child is still the first, the loop
// gives up, as it would otherwise never end.
void RemoveAllChildren(Frame& frame, dom::Node& node) {
  while (dom::Node* child = node.first_child()) {
    RemoveFromScript(frame, *child);
    if (node.first_child() == child) return;  // a node that cannot leave (a script moved it back)
  }
}

// Only makes the exception pending; callers must return straight after it. The message names Node
// as the interface for each caller, also for members of Element such as insertAdjacentHTML.
void ThrowHierarchyError(v8::Isolate* isolate, const char* method) {
  ThrowDomException(isolate, "HierarchyRequestError", Failed(method, "Node", "The new child cannot be inserted here."));
}

// The arguments of append(), prepend(), before(), after() and replaceWith(): nodes, and texts that become
// text nodes. Empty, with an exception thrown, when one is of another document.
std::optional<std::vector<dom::Node*>> NodesOrTexts(const Info& info, const NodeCall& call, const char* method) {
  // The arguments are all converted before the caller touches the tree, so one foreign node among
  // them leaves the tree as it was. append(a, "x") gives two entries: the node of a and a new text
  // node reading x.
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  std::vector<dom::Node*> nodes;
  for (int i = 0; i < info.Length(); ++i) {
    dom::Node* node = NodeOfValue(context, info[i]);
    if (!node) {
      // A value that is not a node becomes its text, so append(5) adds a text node reading 5. The
      // node is made in the call's own document and thus meets the rule checked below.
      nodes.push_back(&call.node->document().CreateText(Utf8Of(info.GetIsolate(), info[i])));
      continue;
    }
    // Nodes are not adopted from another document here; the whole call fails instead.
    if (&node->document() != &call.frame->document()) {
      ThrowHierarchyError(info.GetIsolate(), method);
      return std::nullopt;
    }
    nodes.push_back(node);
  }
  return nodes;
}

// Puts each node before the same reference, which keeps their order: for a and b before r, a goes
// in first and b then lands between a and r. A null reference means the end of the list. The
// reference must stay in place during the loop, which is why after() and replaceWith() pass over
// siblings that are themselves arguments. The first refusal throws and ends the loop, and the
// nodes already inserted stay.
bool InsertAll(const Info& info, const NodeCall& call, dom::Node& parent, const std::vector<dom::Node*>& nodes,
               dom::Node* reference, const char* method) {
  for (dom::Node* node : nodes) {
    if (!InsertBeforeFromScript(*call.frame, parent, *node, reference)) {
      ThrowHierarchyError(info.GetIsolate(), method);
      return false;
    }
  }
  return true;
}

// The selector list of a query member's first argument; nullopt with the SyntaxError thrown when it does not
// parse.
std::optional<css::SelectorList> SelectorsOf(const Info& info, const NodeCall& call, const char* method) {
  // With no argument the selector is the text undefined. That is a valid type selector, so the
  // query runs and looks for elements of that name.
  const std::string text = info.Length() > 0 ? Utf8Of(info.GetIsolate(), info[0]) : "undefined";
  std::optional<css::SelectorList> list = css::ParseSelectorList(text);
  if (!list) {
    // The message names the interface of the node the member was called on. Whatever is neither a
    // document nor a fragment is called Element.
    const char* interface = call.node->type() == dom::NodeType::kDocument           ? "Document"
                            : call.node->type() == dom::NodeType::kDocumentFragment ? "DocumentFragment"
                                                                                    : "Element";
    ThrowDomException(info.GetIsolate(), "SyntaxError",
                      Failed(method, interface, "'" + text + "' is not a valid selector."));
  }
  return list;
}

// Passes the call's node as the scope, so :scope in a selector means the node the query was made
// on. The focused element has to come from the frame, which keeps it.
css::MatchContext MatchContextOf(const NodeCall& call) {
  return {.scope = call.node, .focused = call.frame->focused_element()};
}

// The descendants of the call's node that match, in document order; the first only when `first_only`.
std::vector<dom::Node*> Query(const NodeCall& call, const css::SelectorList& list, bool first_only) {
  std::vector<dom::Node*> found;
  // Made once for the whole walk, since the scope stays the call's node whichever descendant is
  // being tested.
  const css::MatchContext context = MatchContextOf(call);
  // The walk begins after the call's node and is bounded by it, so the node itself is never a
  // result and nothing outside its subtree is visited. Pre-order is document order, which makes
  // the first match found the one querySelector must return.
  for (dom::Node* n = dom::NextInPreOrder(call.node, call.node); n; n = dom::NextInPreOrder(n, call.node)) {
    if (!css::MatchesSelectorList(list, *n, context)) continue;
    found.push_back(n);
    if (first_only) break;
  }
  return found;
}

// Parses the attribute anew, so callers get the present state in a vector of their own that they
// may change. An absent attribute and an empty one both give no classes; callers that must tell
// them apart, as remove() does, ask for the attribute itself. The value "b a b" gives b and a.
std::vector<std::string> ClassesOf(const dom::Node& element) {
  const std::string* value = element.GetAttribute("class");
  return value ? HtmlWordsOf(*value) : std::vector<std::string>();
}

// Needs call.ok(), as it dereferences both the frame and the node.
void SetAttribute(const NodeCall& call, const std::string& name, std::string_view value) {
  SetAttributeFromScript(*call.frame, *call.node, name, value);
}

// Lowers the name for HTML elements only: hasAttribute("ID") finds id there, while an element of
// another namespace is asked for the name exactly as written. A missing argument reads as the text
// undefined.
std::string AttributeNameOf(const Info& info, const dom::Node& element, int index) {
  std::string name = info.Length() > index ? Utf8Of(info.GetIsolate(), info[index]) : "undefined";
  return element.element_namespace() == dom::ElementNamespace::kHtml ? AsciiLower(std::move(name)) : name;
}

// A template's markup is its contents'.
dom::Node& ChildrenHolder(dom::Node& node) {
  // Reading and writing innerHTML both go through here, so what script writes into a template is
  // what it reads back. Other nodes hold their children themselves.
  return node.IsHtmlElement("template") ? node.document().TemplateContentOf(node) : node;
}

// Joins the markup of the children without that of the node itself, which is where innerHTML
// differs from outerHTML. No children give an empty text.
std::string ChildrenHtml(dom::Node& node) {
  std::string html;
  for (dom::Node* child = ChildrenHolder(node).first_child(); child; child = child->next_sibling())
    html += dom::SerializeNode(*child);
  return html;
}

// Hands back a collection, or nothing when it could not be made (the context is going).
void SetCollection(const Info& info, v8::MaybeLocal<v8::Object> collection) {
  // An empty handle leaves the return value unset, which script sees as undefined unless an
  // exception is pending.
  v8::Local<v8::Object> made;
  if (collection.ToLocal(&made)) info.GetReturnValue().Set(made);
}

// Parses `html` in the context of `context` into a fragment of the frame's document.
dom::Node& ParseFragment(const dom::Node& context, const std::string& html) {
  // The fragment is made by the document of `context`, so its nodes pass the same-document rule
  // when inserted. `context` also decides how the markup is read, as HTML's fragment parsing does:
  // a table row is kept inside a table body, but its tags are dropped inside a div.
  dom::Node& fragment = context.document().CreateDocumentFragment();
  dom::BuildFragmentFromHtml(html, context, fragment);
  return fragment;
}

// classList: a DOMTokenList over the class attribute, one per element wrapper, holding the wrapper.
constexpr char kClassListKey[] = "kestrane.classList";
// Found on the token list and leading back to the element's wrapper, while kClassListKey leads
// from the wrapper to the list. The two objects hold each other, so a list kept by script keeps
// its wrapper too, and the garbage collector can free both together.
constexpr char kTokenListElementKey[] = "kestrane.tokenListElement";
// Found on the global object, so each context has a prototype of its own whose functions belong to
// that context.
constexpr char kTokenListPrototypeKey[] = "kestrane.tokenListPrototype";

// The call on a token list, as a call on its element.
struct TokenListCall : NodeCall {
  // The base constructor is wanted for the frame and the world only. The receiver is a list and
  // not a node wrapper, so the node has to be found through the wrapper the list holds.
  explicit TokenListCall(const Info& info) : NodeCall(info) {
    v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
    // Cleared first, so that each way out below that finds no element leaves ok() false.
    node = nullptr;
    v8::Local<v8::Value> wrapper;
    if (!info.This()->GetPrivate(context, PrivateKey(info.GetIsolate(), kTokenListElementKey)).ToLocal(&wrapper))
      return;
    // GetPrivate succeeds with undefined on an object that lacks the key, as when add is called on
    // a plain object. NodeOfValue then finds no node, and the call does nothing.
    dom::Node* element = NodeOfValue(context, wrapper);
    // The same-document rule of NodeCall, repeated because this element was found by another way.
    // The element test lets the methods read attributes without asking again.
    if (element && frame && &element->document() == &frame->document() && element->IsElement()) node = element;
  }
};

// The tokens of the arguments; nullopt with the exception thrown when one is empty or holds a space.
std::optional<std::vector<std::string>> TokensOf(const Info& info, const char* method, int count) {
  // Checks the tokens before the caller writes anything, so add("a", "") throws and leaves the
  // classes as they were. When `count` exceeds the arguments given, V8 hands out undefined for the
  // missing ones, and the token is the text undefined.
  std::vector<std::string> tokens;
  for (int i = 0; i < count; ++i) {
    std::string token = Utf8Of(info.GetIsolate(), info[i]);
    if (token.empty()) {
      ThrowDomException(info.GetIsolate(), "SyntaxError",
                        Failed(method, "DOMTokenList", "The token provided must not be empty."));
      return std::nullopt;
    }
    // A token with a space in it would come back as two classes when the attribute is next read.
    if (std::any_of(token.begin(), token.end(), IsHtmlSpace)) {
      ThrowDomException(info.GetIsolate(), "InvalidCharacterError",
                        Failed(method, "DOMTokenList",
                               "The token provided ('" + token +
                                   "') contains HTML space characters, which are not valid in tokens."));
      return std::nullopt;
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

// Joins with single spaces, so a and b give "a b". No class is empty, so `value` is empty only
// before the first one and can decide about the separator. An empty list writes an empty attribute
// and does not remove it.
void WriteClasses(const NodeCall& call, const std::vector<std::string>& classes) {
  std::string value;
  for (const std::string& c : classes) value += (value.empty() ? "" : " ") + c;
  SetAttribute(call, "class", value);
}

// The prototype of the context's token lists, made with the first.
v8::MaybeLocal<v8::Object> TokenListPrototype(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> global = context->Global();
  v8::Local<v8::Value> kept;
  // Before the first list is made the lookup succeeds with undefined, so the object test is needed
  // besides the handle test.
  if (global->GetPrivate(context, PrivateKey(isolate, kTokenListPrototypeKey)).ToLocal(&kept) && kept->IsObject())
    return kept.As<v8::Object>();
  v8::Local<v8::Object> list = v8::Object::New(isolate);
  // Shared by the helpers below: the first function or property that cannot be made turns it
  // false, and nothing turns it back. The half-built object is then dropped instead of kept on the
  // global, and the next call starts afresh.
  bool made = true;
  // Gives an empty handle on failure, so `made` must be tested before the function is used.
  auto function = [&](v8::FunctionCallback callback) {
    v8::Local<v8::Function> made_function;
    if (!v8::Function::New(context, callback).ToLocal(&made_function)) made = false;
    return made_function;
  };
  auto method = [&](const char* name, v8::FunctionCallback callback) {
    v8::Local<v8::Function> made_function = function(callback);
    if (made && list->Set(context, ScriptText(isolate, name), made_function).IsNothing()) made = false;
  };
  method("add", [](const Info& info) {
    TokenListCall call(info);
    if (!call.ok()) return;
    std::optional<std::vector<std::string>> tokens = TokensOf(info, "add", info.Length());
    if (!tokens) return;
    // Present classes keep their places and new ones go to the end: "a b" with add("b", "c")
    // becomes "a b c". The search also covers what was just pushed, so a token given twice is
    // added once. The attribute is written even when nothing was new.
    std::vector<std::string> classes = ClassesOf(*call.node);
    for (std::string& token : *tokens) {
      if (std::find(classes.begin(), classes.end(), token) == classes.end()) classes.push_back(std::move(token));
    }
    WriteClasses(call, classes);
  });
  method("remove", [](const Info& info) {
    TokenListCall call(info);
    if (!call.ok()) return;
    std::optional<std::vector<std::string>> tokens = TokensOf(info, "remove", info.Length());
    if (!tokens) return;
    std::vector<std::string> classes = ClassesOf(*call.node);
    std::erase_if(classes,
                  [&](const std::string& c) { return std::find(tokens->begin(), tokens->end(), c) != tokens->end(); });
    // Without this test, removing from an element that has no class attribute would give it an
    // empty one. When the attribute exists it is written even if no token matched, which also
    // reduces its spaces to single ones.
    if (call.node->GetAttribute("class")) WriteClasses(call, classes);
  });
  method("toggle", [](const Info& info) {
    TokenListCall call(info);
    if (!call.ok()) return;
    // Only the first argument is a token; the second is the force flag read below.
    std::optional<std::vector<std::string>> tokens = TokensOf(info, "toggle", 1);
    if (!tokens) return;
    const std::string& token = (*tokens)[0];
    std::vector<std::string> classes = ClassesOf(*call.node);
    auto it = std::find(classes.begin(), classes.end(), token);
    const bool present = it != classes.end();
    // A given second argument decides the outcome, and undefined counts as not given, so the state
    // flips. With the class a present, toggle("a") removes it and returns false, while toggle("a",
    // true) writes nothing and returns true.
    const bool wanted =
        info.Length() > 1 && !info[1]->IsUndefined() ? info[1]->BooleanValue(info.GetIsolate()) : !present;
    if (present && !wanted) {
      classes.erase(it);
      WriteClasses(call, classes);
    } else if (!present && wanted) {
      classes.push_back(token);
      WriteClasses(call, classes);
    }
    info.GetReturnValue().Set(wanted);
  });
  method("contains", [](const Info& info) {
    TokenListCall call(info);
    if (!call.ok()) return;
    const std::vector<std::string> classes = ClassesOf(*call.node);
    // No token check here: an empty text or one with a space is simply not found. The comparison
    // is case-sensitive.
    const std::string token = info.Length() > 0 ? Utf8Of(info.GetIsolate(), info[0]) : "undefined";
    info.GetReturnValue().Set(std::find(classes.begin(), classes.end(), token) != classes.end());
  });
  method("replace", [](const Info& info) {
    TokenListCall call(info);
    if (!call.ok()) return;
    // Both tokens are checked before the search, so an unusable replacement throws even when the
    // class to be replaced is absent.
    std::optional<std::vector<std::string>> tokens = TokensOf(info, "replace", 2);
    if (!tokens) return;
    std::vector<std::string> classes = ClassesOf(*call.node);
    auto it = std::find(classes.begin(), classes.end(), (*tokens)[0]);
    if (it == classes.end()) {
      info.GetReturnValue().Set(false);
      return;
    }
    *it = (*tokens)[1];
    // The replacement may already be there: it keeps its first place.
    std::vector<std::string> unique;
    // With "a b c", replace("c", "a") first gives a, b, a, and this pass reduces it to "a b".
    // Without it the attribute would hold the same class twice.
    for (std::string& c : classes) {
      if (std::find(unique.begin(), unique.end(), c) == unique.end()) unique.push_back(std::move(c));
    }
    WriteClasses(call, unique);
    info.GetReturnValue().Set(true);
  });
  method("item", [](const Info& info) {
    TokenListCall call(info);
    if (!call.ok()) return;
    const std::vector<std::string> classes = ClassesOf(*call.node);
    // Kept in 64 bits and signed so that a negative index stays negative until the range test. A
    // failed conversion or a missing argument counts as -1 and gives null.
    const int64_t index =
        info.Length() > 0 ? info[0]->IntegerValue(info.GetIsolate()->GetCurrentContext()).FromMaybe(-1) : -1;
    if (index < 0 || static_cast<size_t>(index) >= classes.size()) {
      info.GetReturnValue().SetNull();
      return;
    }
    info.GetReturnValue().Set(ScriptText(info.GetIsolate(), classes[index]));
  });
  // Passes no setter, so assigning to length changes nothing and throws in strict code.
  auto getter = [&](const char* name, v8::FunctionCallback callback) {
    v8::Local<v8::Function> made_function = function(callback);
    if (made) list->SetAccessorProperty(ScriptText(isolate, name), made_function);
  };
  getter("length", [](const Info& info) {
    TokenListCall call(info);
    if (call.ok()) info.GetReturnValue().Set(static_cast<uint32_t>(ClassesOf(*call.node).size()));
  });
  // Kept under a name because it serves twice, as the getter of `value` and as toString. Both give
  // the attribute as it was written, with its spaces and repeated words, and not the joined
  // classes.
  auto value = [](const Info& info) {
    TokenListCall call(info);
    if (!call.ok()) return;
    const std::string* classes = call.node->GetAttribute("class");
    info.GetReturnValue().Set(ScriptText(info.GetIsolate(), classes ? *classes : ""));
  };
  v8::Local<v8::Function> value_getter = function(value);
  v8::Local<v8::Function> value_setter = function([](const Info& info) {
    TokenListCall call(info);
    // `value` stands for the whole attribute, so the text is stored as given, without the token
    // checks of the other members.
    if (call.ok() && info.Length() > 0) SetAttribute(call, "class", Utf8Of(info.GetIsolate(), info[0]));
  });
  if (made) list->SetAccessorProperty(ScriptText(isolate, "value"), value_getter, value_setter);
  method("toString", value);
  if (!made) return {};
  global->SetPrivate(context, PrivateKey(isolate, kTokenListPrototypeKey), list).Check();
  return list;
}

// Keeps the list on the wrapper, so reading classList twice gives the same object and properties
// that script puts on it last. Nodes that are not elements leave the result unset.
void ClassList(const Info& info) {
  NodeCall call(info);
  if (!call.ok() || !call.node->IsElement()) return;
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> wrapper = info.This();
  v8::Local<v8::Value> cached;
  if (wrapper->GetPrivate(context, PrivateKey(isolate, kClassListKey)).ToLocal(&cached) && cached->IsObject()) {
    info.GetReturnValue().Set(cached);
    return;
  }
  v8::Local<v8::Object> prototype;
  if (!TokenListPrototype(context).ToLocal(&prototype)) return;
  // The list has no properties of its own: the methods come from the shared prototype, and the
  // element is reached through the private link.
  v8::Local<v8::Object> list = v8::Object::New(isolate, prototype, nullptr, nullptr, 0);
  // Both links must be in place before script sees the list. The first lets TokenListCall find the
  // element, and the second lets the next read of classList find the list.
  list->SetPrivate(context, PrivateKey(isolate, kTokenListElementKey), wrapper).Check();
  wrapper->SetPrivate(context, PrivateKey(isolate, kClassListKey), list).Check();
  info.GetReturnValue().Set(list);
}

// dataset: the element's data-* attributes by their camel-case names, through a named-property handler on
// an object that holds the element's wrapper.
constexpr char kDatasetKey[] = "kestrane.dataset";
// Found on the dataset object and leading to the element's wrapper; the property handlers reach
// their element through it.
constexpr char kDatasetElementKey[] = "kestrane.datasetElement";

// "fooBar" names data-foo-bar; a name with "-" before a lower-case letter names none.
std::optional<std::string> AttributeOfDatasetName(std::string_view name) {
  std::string attribute = "data-";
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    // data-foo-bar is already named by fooBar, so accepting foo-bar as well would give one
    // attribute two names. A "-" before anything else passes: a-1 names data-a-1.
    if (c == '-' && i + 1 < name.size() && name[i + 1] >= 'a' && name[i + 1] <= 'z') return std::nullopt;
    if (c >= 'A' && c <= 'Z') {
      attribute += '-';
      attribute += static_cast<char>(c | 0x20);
    } else {
      attribute += c;
    }
  }
  return attribute;
}

// The reverse of AttributeOfDatasetName: data-foo-bar gives fooBar and data-a-1 gives a-1. An
// attribute without the prefix gives nullopt, while data- alone gives an empty name.
std::optional<std::string> DatasetNameOfAttribute(std::string_view attribute) {
  if (attribute.substr(0, 5) != "data-") return std::nullopt;
  std::string name;
  for (size_t i = 5; i < attribute.size(); ++i) {
    if (attribute[i] == '-' && i + 1 < attribute.size() && attribute[i + 1] >= 'a' && attribute[i + 1] <= 'z') {
      // The increment takes the letter after the dash, so the pair adds one character: "-b"
      // becomes "B", as 0x62 without bit 0x20 is 0x42.
      name += static_cast<char>(attribute[++i] & ~0x20);
    } else {
      name += attribute[i];
    }
  }
  return name;
}

// The element and frame of a property call on a dataset object; null element when either is gone.
template <typename T>
dom::Node* DatasetElement(const v8::PropertyCallbackInfo<T>& info, Frame** frame) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  // `*frame` is written on each way through, so callers may pass an uninitialised pointer. They
  // may use it only when the returned element is not null.
  FrameScriptContexts* contexts = FrameScriptContexts::FromContext(context);
  *frame = contexts ? contexts->frame() : nullptr;
  v8::Local<v8::Value> wrapper;
  // The holder is the object that has the handlers, so the element is also found when a property
  // is read through an object that inherits from the dataset.
  if (!*frame || !info.Holder()->GetPrivate(context, PrivateKey(isolate, kDatasetElementKey)).ToLocal(&wrapper))
    return nullptr;
  dom::Node* element = NodeOfValue(context, wrapper);
  return element && &element->document() == &(*frame)->document() ? element : nullptr;
}

// nullopt stands both for a symbol and for a text that names no attribute. DatasetSet has to tell
// these apart, so it tests for a string itself before it throws.
std::optional<std::string> DatasetAttribute(v8::Isolate* isolate, v8::Local<v8::Name> property) {
  if (!property->IsString()) return std::nullopt;
  return AttributeOfDatasetName(Utf8Of(isolate, property));
}

// Leaving the result unset tells V8 that the handler did not take the read. The ordinary lookup
// then goes on, so an unknown name gives undefined and inherited members such as toString are
// still found.
void DatasetGet(v8::Local<v8::Name> property, const v8::PropertyCallbackInfo<v8::Value>& info) {
  Frame* frame;
  dom::Node* element = DatasetElement(info, &frame);
  std::optional<std::string> attribute = DatasetAttribute(info.GetIsolate(), property);
  const std::string* value = element && attribute ? element->GetAttribute(*attribute) : nullptr;
  if (value) info.GetReturnValue().Set(ScriptText(info.GetIsolate(), *value));
}

void DatasetSet(v8::Local<v8::Name> property, v8::Local<v8::Value> value,
                const v8::PropertyCallbackInfo<v8::Value>& info) {
  Frame* frame;
  dom::Node* element = DatasetElement(info, &frame);
  if (!element || !property->IsString()) return;
  std::optional<std::string> attribute = DatasetAttribute(info.GetIsolate(), property);
  if (!attribute) {
    ThrowDomException(info.GetIsolate(), "SyntaxError",
                      "Failed to set a named property on 'DOMStringMap': '" + Utf8Of(info.GetIsolate(), property) +
                          "' is not a valid property name.");
    return;
  }
  SetAttributeFromScript(*frame, *element, *attribute, Utf8Of(info.GetIsolate(), value));
  // Setting a result tells V8 that the write is done. Without it the value would also be stored as
  // an ordinary property of the dataset object.
  info.GetReturnValue().Set(value);
}

// Answers the `in` operator and hasOwnProperty. v8::None means present with no restrictions, so
// the name counts as enumerable and Object.keys includes it.
void DatasetQuery(v8::Local<v8::Name> property, const v8::PropertyCallbackInfo<v8::Integer>& info) {
  Frame* frame;
  dom::Node* element = DatasetElement(info, &frame);
  std::optional<std::string> attribute = DatasetAttribute(info.GetIsolate(), property);
  if (element && attribute && element->GetAttribute(*attribute)) info.GetReturnValue().Set(v8::None);
}

void DatasetDelete(v8::Local<v8::Name> property, const v8::PropertyCallbackInfo<v8::Boolean>& info) {
  Frame* frame;
  dom::Node* element = DatasetElement(info, &frame);
  std::optional<std::string> attribute = DatasetAttribute(info.GetIsolate(), property);
  // A name without an attribute is left to the ordinary delete, which succeeds when there is
  // nothing to delete.
  if (!element || !attribute || !element->GetAttribute(*attribute)) return;
  element->RemoveAttribute(*attribute);
  info.GetReturnValue().Set(true);
}

// Lists the names for for-in loops and Object.keys, in the order attributes() has them. Attributes
// without the data- prefix are passed over.
void DatasetNames(const v8::PropertyCallbackInfo<v8::Array>& info) {
  Frame* frame;
  dom::Node* element = DatasetElement(info, &frame);
  if (!element) return;
  std::vector<v8::Local<v8::Value>> names;
  for (const auto& [attribute, value] : element->attributes()) {
    if (std::optional<std::string> name = DatasetNameOfAttribute(attribute))
      names.push_back(ScriptText(info.GetIsolate(), *name));
  }
  info.GetReturnValue().Set(v8::Array::New(info.GetIsolate(), names.data(), names.size()));
}

// Keeps the object on the wrapper as ClassList does, so script gets the same dataset each time it
// asks.
void Dataset(const Info& info) {
  NodeCall call(info);
  if (!call.ok() || !call.node->IsElement()) return;
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Object> wrapper = info.This();
  v8::Local<v8::Value> cached;
  if (wrapper->GetPrivate(context, PrivateKey(isolate, kDatasetKey)).ToLocal(&cached) && cached->IsObject()) {
    info.GetReturnValue().Set(cached);
    return;
  }
  v8::Local<v8::ObjectTemplate> map_template = v8::ObjectTemplate::New(isolate);
  // The last flag keeps symbol keys such as Symbol.toStringTag away from the handlers.
  map_template->SetHandler(v8::NamedPropertyHandlerConfiguration(DatasetGet, DatasetSet, DatasetQuery, DatasetDelete,
                                                                 DatasetNames, v8::Local<v8::Value>(),
                                                                 v8::PropertyHandlerFlags::kOnlyInterceptStrings));
  v8::Local<v8::Object> map;
  if (!map_template->NewInstance(context).ToLocal(&map)) return;
  // Until this link is set the handlers find no element and take no part, so it must be in place
  // before script gets the object.
  map->SetPrivate(context, PrivateKey(isolate, kDatasetElementKey), wrapper).Check();
  wrapper->SetPrivate(context, PrivateKey(isolate, kDatasetKey), map).Check();
  info.GetReturnValue().Set(map);
}

// The members that read and write an attribute as a text ("" when it is absent).
constexpr char kIdAttribute[] = "id";
// A string literal cannot be a template argument, so the attribute names are arrays with names of
// their own.
constexpr char kClassAttribute[] = "class";

// A v8::FunctionCallback is a plain function pointer with no room for captured state. Making the
// name a template argument gives each attribute its own callback.
template <const char* kAttribute>
void ReflectedAttribute(const Info& info) {
  NodeCall call(info);
  if (!call.ok() || !call.node->IsElement()) return;
  const std::string* value = call.node->GetAttribute(kAttribute);
  info.GetReturnValue().Set(ScriptText(info.GetIsolate(), value ? *value : std::string()));
}

// Stores the text as given: a className with doubled spaces reads back with them, although
// classList sees only the words.
template <const char* kAttribute>
void SetReflectedAttribute(const Info& info) {
  NodeCall call(info);
  if (call.ok() && call.node->IsElement() && info.Length() > 0)
    SetAttribute(call, kAttribute, Utf8Of(info.GetIsolate(), info[0]));
}

// Turns the position into a parent to insert into and a sibling to insert before, then asks `make`
// for the node and inserts it. `make` is given that parent because markup must be read in the
// context of the node that will hold it, which for beforebegin and afterend is not the element
// itself. It runs only once the position is known to be usable, so a refused position creates
// nothing.
void InsertAdjacent(const Info& info, const char* method,
                    const std::function<dom::Node*(const NodeCall&, dom::Node& context)>& make) {
  NodeCall call(info);
  if (!call.ok() || !call.node->IsElement()) return;
  // Lowered first, so the spelling beforeBegin from the error message is accepted as well as
  // beforebegin.
  const std::string where = AsciiLower(info.Length() > 0 ? Utf8Of(info.GetIsolate(), info[0]) : "undefined");
  dom::Node* parent = call.node->parent();
  dom::Node* target;
  dom::Node* reference;
  if (where == "beforebegin" || where == "afterend") {
    // The top element of a detached tree has no parent, and the root element's parent is the
    // document; neither gets siblings here. The markup member reports this with an exception, the
    // other two return null.
    if (!parent || parent->type() == dom::NodeType::kDocument) {
      // Compared as a std::string, because == on two char pointers compares addresses.
      if (std::string(method) == "insertAdjacentHTML") {
        ThrowDomException(info.GetIsolate(), "NoModificationAllowedError",
                          Failed(method, "Element", "The element has no parent."));
      } else {
        info.GetReturnValue().SetNull();
      }
      return;
    }
    target = parent;
    // Insertion is always before a reference, so "after the element" means before its next
    // sibling. When the element is the last child that is null, which appends.
    reference = where == "beforebegin" ? call.node : call.node->next_sibling();
  } else if (where == "afterbegin" || where == "beforeend") {
    target = call.node;
    // The first child of an empty element is null as well, so afterbegin and beforeend then come
    // to the same place.
    reference = where == "afterbegin" ? call.node->first_child() : nullptr;
  } else {
    ThrowDomException(info.GetIsolate(), "SyntaxError",
                      Failed(method, "Element",
                             "The value provided ('" + Utf8Of(info.GetIsolate(), info[0]) +
                                 "') is not one of 'beforeBegin', 'afterBegin', 'beforeEnd', or 'afterEnd'."));
    return;
  }
  dom::Node* node = make(call, *target);
  if (!node) return;
  if (!InsertBeforeFromScript(*call.frame, *target, *node, reference)) {
    ThrowHierarchyError(info.GetIsolate(), method);
    return;
  }
  // A fragment only carries the parsed nodes into the tree and does not enter it, so it is not
  // handed to script. insertAdjacentElement gives back its element here.
  if (node->type() != dom::NodeType::kDocumentFragment) info.GetReturnValue().Set(call.Wrap(node));
}

}  // namespace

// Objects made from the template get these members whatever their node type, so the callbacks test
// the type themselves; id, for instance, is undefined on a text node. Call it before the first
// object is made from the template, since V8 does not carry later additions over to existing
// objects. The callbacks capture nothing, as V8 takes them as plain function pointers.
void InstallNodeMembers(v8::Isolate* isolate, v8::Local<v8::ObjectTemplate> node_template) {
  // Not enumerable, as the members of a browser's node prototypes: copying or freezing a node's own properties
  // (the context bridge does) does not walk into the document through them.
  auto getter = [&](const char* name, v8::FunctionCallback callback) {
    node_template->SetAccessorProperty(ScriptText(isolate, name), v8::FunctionTemplate::New(isolate, callback), {},
                                       v8::DontEnum);
  };
  auto accessor = [&](const char* name, v8::FunctionCallback get, v8::FunctionCallback set) {
    node_template->SetAccessorProperty(ScriptText(isolate, name), v8::FunctionTemplate::New(isolate, get),
                                       v8::FunctionTemplate::New(isolate, set), v8::DontEnum);
  };
  auto method = [&](const char* name, v8::FunctionCallback callback) {
    node_template->Set(isolate, name, v8::FunctionTemplate::New(isolate, callback), v8::DontEnum);
  };

  // The tree as the page walks it.
  getter("nodeType", [](const Info& info) {
    if (NodeCall call(info); call.ok()) info.GetReturnValue().Set(NodeTypeNumber(*call.node));
  });
  getter("nodeName", [](const Info& info) {
    if (NodeCall call(info); call.ok()) info.GetReturnValue().Set(ScriptText(info.GetIsolate(), NameOf(*call.node)));
  });
  // Shared by nodeValue and data. Other nodes answer null, which script can tell from the empty
  // text of an empty text node.
  auto data_get = [](const Info& info) {
    NodeCall call(info);
    if (!call.ok()) return;
    if (!IsCharacterData(*call.node)) return info.GetReturnValue().SetNull();
    info.GetReturnValue().Set(ScriptText(info.GetIsolate(), call.node->data()));
  };
  auto data_set = [](const Info& info) {
    NodeCall call(info);
    if (!call.ok() || !IsCharacterData(*call.node) || info.Length() < 1) return;
    // null clears the text instead of writing the word null.
    call.node->set_data(info[0]->IsNull() ? std::string() : Utf8Of(info.GetIsolate(), info[0]));
  };
  accessor("nodeValue", data_get, data_set);
  accessor("data", data_get, data_set);
  getter("parentNode", [](const Info& info) {
    if (NodeCall call(info); call.ok()) info.GetReturnValue().Set(call.Wrap(call.node->parent()));
  });
  getter("parentElement", [](const Info& info) {
    NodeCall call(info);
    if (!call.ok()) return;
    dom::Node* parent = call.node->parent();
    // The root element's parent is the document, so there parentNode gives the document while this
    // gives null.
    info.GetReturnValue().Set(call.Wrap(parent && parent->IsElement() ? parent : nullptr));
  });
  getter("ownerDocument", [](const Info& info) {
    NodeCall call(info);
    if (!call.ok()) return;
    if (call.node->type() == dom::NodeType::kDocument) return info.GetReturnValue().SetNull();
    // The top of the node's tree is the answer when it is a document node. In a detached tree the
    // top is an element, a fragment or the node itself, and the root of the owning document is
    // given instead.
    dom::Node* top = call.node;
    while (top->parent()) top = top->parent();
    info.GetReturnValue().Set(call.Wrap(top->type() == dom::NodeType::kDocument ? top : &call.node->document().root()));
  });
  getter("firstChild", [](const Info& info) {
    if (NodeCall call(info); call.ok()) info.GetReturnValue().Set(call.Wrap(call.node->first_child()));
  });
  getter("lastChild", [](const Info& info) {
    if (NodeCall call(info); call.ok()) info.GetReturnValue().Set(call.Wrap(call.node->last_child()));
  });
  getter("nextSibling", [](const Info& info) {
    if (NodeCall call(info); call.ok()) info.GetReturnValue().Set(call.Wrap(call.node->next_sibling()));
  });
  getter("previousSibling", [](const Info& info) {
    if (NodeCall call(info); call.ok()) info.GetReturnValue().Set(call.Wrap(call.node->previous_sibling()));
  });
  getter("firstElementChild", [](const Info& info) {
    NodeCall call(info);
    if (call.ok())
      info.GetReturnValue().Set(call.Wrap(ElementStep(call.node->first_child(), &dom::Node::next_sibling)));
  });
  getter("lastElementChild", [](const Info& info) {
    NodeCall call(info);
    if (call.ok())
      info.GetReturnValue().Set(call.Wrap(ElementStep(call.node->last_child(), &dom::Node::previous_sibling)));
  });
  getter("nextElementSibling", [](const Info& info) {
    NodeCall call(info);
    if (call.ok())
      info.GetReturnValue().Set(call.Wrap(ElementStep(call.node->next_sibling(), &dom::Node::next_sibling)));
  });
  getter("previousElementSibling", [](const Info& info) {
    NodeCall call(info);
    if (call.ok())
      info.GetReturnValue().Set(call.Wrap(ElementStep(call.node->previous_sibling(), &dom::Node::previous_sibling)));
  });
  getter("childNodes", [](const Info& info) {
    if (NodeCall call(info); call.ok())
      SetCollection(info, NewLiveCollection(info.GetIsolate()->GetCurrentContext(), info.This(),
                                            CollectionKind::kChildNodes, ""));
  });
  getter("children", [](const Info& info) {
    // Texts and comments are left out, so `children` is undefined on them, while childNodes is
    // asked for on nodes of each type.
    if (NodeCall call(info); call.ok() && !IsCharacterData(*call.node))
      SetCollection(
          info, NewLiveCollection(info.GetIsolate()->GetCurrentContext(), info.This(), CollectionKind::kChildren, ""));
  });
  getter("attributes", [](const Info& info) {
    if (NodeCall call(info); call.ok() && call.node->IsElement())
      SetCollection(info, AttributesOf(info.GetIsolate()->GetCurrentContext(), info.This()));
  });
  // Gives the same holder that innerHTML reads and writes for a template. On other elements the
  // result stays unset.
  getter("content", [](const Info& info) {
    NodeCall call(info);
    if (call.ok() && call.node->IsHtmlElement("template"))
      info.GetReturnValue().Set(call.Wrap(&call.node->document().TemplateContentOf(*call.node)));
  });
  getter("childElementCount", [](const Info& info) {
    NodeCall call(info);
    if (call.ok()) info.GetReturnValue().Set(static_cast<uint32_t>(ChildrenOf(*call.node, true).size()));
  });
  getter("isConnected", [](const Info& info) {
    if (NodeCall call(info); call.ok()) info.GetReturnValue().Set(call.node->IsConnected());
  });
  method("hasChildNodes", [](const Info& info) {
    if (NodeCall call(info); call.ok()) info.GetReturnValue().Set(call.node->first_child() != nullptr);
  });
  method("contains", [](const Info& info) {
    NodeCall call(info);
    if (!call.ok()) return;
    dom::Node* other = info.Length() > 0 ? NodeOfValue(info.GetIsolate()->GetCurrentContext(), info[0]) : nullptr;
    // Inclusive, so a node contains itself. A null or other value that is not a node gives false.
    info.GetReturnValue().Set(other && call.node->IsInclusiveAncestorOf(*other));
  });

  // Changes to the tree.
  method("insertBefore", [](const Info& info) {
    NodeCall call(info);
    if (!call.ok()) return;
    v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
    dom::Node* child = info.Length() > 0 ? NodeOfValue(context, info[0]) : nullptr;
    // A reference that is null, missing or not a node means the end of the child list.
    dom::Node* reference = info.Length() > 1 ? NodeOfValue(context, info[1]) : nullptr;
    if (!child) {
      info.GetIsolate()->ThrowException(v8::Exception::TypeError(
          ScriptText(info.GetIsolate(), Failed("insertBefore", "Node", "parameter 1 is not of type 'Node'."))));
      return;
    }
    // Tested before anything moves, so a wrong reference leaves the child where it was.
    if (reference && reference->parent() != call.node) {
      ThrowDomException(info.GetIsolate(), "NotFoundError",
                        Failed("insertBefore", "Node",
                               "The node before which the new node is to be inserted is not a child of this node."));
      return;
    }
    if (!InsertBeforeFromScript(*call.frame, *call.node, *child, reference))
      return ThrowHierarchyError(info.GetIsolate(), "insertBefore");
    info.GetReturnValue().Set(info[0]);
  });
  method("replaceChild", [](const Info& info) {
    NodeCall call(info);
    if (!call.ok()) return;
    v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
    dom::Node* replacement = info.Length() > 0 ? NodeOfValue(context, info[0]) : nullptr;
    dom::Node* old = info.Length() > 1 ? NodeOfValue(context, info[1]) : nullptr;
    if (!replacement || !old) {
      info.GetIsolate()->ThrowException(v8::Exception::TypeError(
          ScriptText(info.GetIsolate(), Failed("replaceChild", "Node", "parameter 1 is not of type 'Node'."))));
      return;
    }
    if (old->parent() != call.node) {
      ThrowDomException(info.GetIsolate(), "NotFoundError",
                        Failed("replaceChild", "Node", "The node to be replaced is not a child of this node."));
      return;
    }
    // Without this the node would be taken out and put back, for a call that changes nothing.
    if (replacement == old) return info.GetReturnValue().Set(info[1]);
    // The replacement may be the very node after the old one. It is about to move and cannot be
    // its own reference, so the node after it is used. With children a, b, c, replaceChild(b, a)
    // takes c as the reference and ends with b, c. It is read before the removal, after which the
    // old node has no siblings to ask.
    dom::Node* reference = old->next_sibling() == replacement ? replacement->next_sibling() : old->next_sibling();
    RemoveFromScript(*call.frame, *old);
    if (!InsertBeforeFromScript(*call.frame, *call.node, *replacement, reference)) {
      return ThrowHierarchyError(info.GetIsolate(), "replaceChild");
    }
    info.GetReturnValue().Set(info[1]);
  });
  method("cloneNode", [](const Info& info) {
    NodeCall call(info);
    if (!call.ok()) return;
    // A missing argument means a shallow copy, without the children.
    const bool deep = info.Length() > 0 && info[0]->BooleanValue(info.GetIsolate());
    info.GetReturnValue().Set(call.Wrap(&call.node->document().Clone(*call.node, deep)));
  });
  method("normalize", [](const Info& info) {
    NodeCall call(info);
    if (!call.ok()) return;
    // The texts are gathered before any change, since removing the node the walk stands on would
    // cut off the way to the next one.
    std::vector<dom::Node*> texts;
    for (dom::Node* n = dom::NextInPreOrder(call.node, call.node); n; n = dom::NextInPreOrder(n, call.node)) {
      if (n->type() == dom::NodeType::kText) texts.push_back(n);
    }
    for (dom::Node* text : texts) {
      // A text merged into an earlier one has left the tree by now, although it is still in the
      // list.
      if (!text->parent()) continue;
      if (text->data().empty()) {
        RemoveFromScript(*call.frame, *text);
        continue;
      }
      // Takes the present next sibling each time round, as the last one was just removed. Three
      // texts a, b, c side by side turn the first into ab, then abc, and the other two leave. An
      // empty text in between is taken up in the same way.
      while (dom::Node* next = text->next_sibling()) {
        if (next->type() != dom::NodeType::kText) break;
        text->set_data(text->data() + next->data());
        RemoveFromScript(*call.frame, *next);
      }
    }
  });
  method("append", [](const Info& info) {
    NodeCall call(info);
    if (!call.ok()) return;
    if (auto nodes = NodesOrTexts(info, call, "append")) InsertAll(info, call, *call.node, *nodes, nullptr, "append");
  });
  method("prepend", [](const Info& info) {
    NodeCall call(info);
    if (!call.ok()) return;
    // On a node without children the reference is null, and prepend() does the same as append().
    if (auto nodes = NodesOrTexts(info, call, "prepend"))
      InsertAll(info, call, *call.node, *nodes, call.node->first_child(), "prepend");
  });
  method("before", [](const Info& info) {
    NodeCall call(info);
    // A node without a parent has no place beside it, so the call does nothing; after() and
    // replaceWith() keep the same rule.
    if (!call.ok() || !call.node->parent()) return;
    if (auto nodes = NodesOrTexts(info, call, "before"))
      InsertAll(info, call, *call.node->parent(), *nodes, call.node, "before");
  });
  method("after", [](const Info& info) {
    NodeCall call(info);
    if (!call.ok() || !call.node->parent()) return;
    dom::Node* parent = call.node->parent();
    // The first following sibling that is not itself being moved.
    std::optional<std::vector<dom::Node*>> nodes = NodesOrTexts(info, call, "after");
    if (!nodes) return;
    dom::Node* reference = call.node->next_sibling();
    // An argument cannot be the reference, since it moves during the insertion. With siblings n,
    // a, b, c, n.after(b, a) passes over a and b and settles on c; b and then a go before c,
    // giving n, b, a, c.
    while (reference && std::find(nodes->begin(), nodes->end(), reference) != nodes->end())
      reference = reference->next_sibling();
    InsertAll(info, call, *parent, *nodes, reference, "after");
  });
  method("replaceWith", [](const Info& info) {
    NodeCall call(info);
    if (!call.ok() || !call.node->parent()) return;
    dom::Node* parent = call.node->parent();
    std::optional<std::vector<dom::Node*>> nodes = NodesOrTexts(info, call, "replaceWith");
    if (!nodes) return;
    dom::Node* reference = call.node->next_sibling();
    while (reference && std::find(nodes->begin(), nodes->end(), reference) != nodes->end())
      reference = reference->next_sibling();
    // A node may be among its own replacements, as in n.replaceWith(x, n), and is then moved by
    // the insertion instead of removed. The parent and the reference were read above because the
    // node has neither once it is out of the tree.
    if (std::find(nodes->begin(), nodes->end(), call.node) == nodes->end()) RemoveFromScript(*call.frame, *call.node);
    InsertAll(info, call, *parent, *nodes, reference, "replaceWith");
  });

  // Attributes.
  method("hasAttribute", [](const Info& info) {
    NodeCall call(info);
    if (call.ok() && call.node->IsElement())
      info.GetReturnValue().Set(call.node->GetAttribute(AttributeNameOf(info, *call.node, 0)) != nullptr);
  });
  method("hasAttributes", [](const Info& info) {
    NodeCall call(info);
    if (call.ok() && call.node->IsElement()) info.GetReturnValue().Set(!call.node->attributes().empty());
  });
  method("removeAttribute", [](const Info& info) {
    NodeCall call(info);
    if (call.ok() && call.node->IsElement()) call.node->RemoveAttribute(AttributeNameOf(info, *call.node, 0));
  });
  method("toggleAttribute", [](const Info& info) {
    NodeCall call(info);
    if (!call.ok() || !call.node->IsElement()) return;
    const std::string name = AttributeNameOf(info, *call.node, 0);
    const bool present = call.node->GetAttribute(name) != nullptr;
    // The force rule of classList.toggle: a given second argument decides, undefined counts as not
    // given, and the result tells whether the attribute is there afterwards.
    const bool wanted =
        info.Length() > 1 && !info[1]->IsUndefined() ? info[1]->BooleanValue(info.GetIsolate()) : !present;
    if (present && !wanted) call.node->RemoveAttribute(name);
    // The new attribute is empty, which is enough for attributes that count by their presence.
    if (!present && wanted) SetAttribute(call, name, "");
    info.GetReturnValue().Set(wanted);
  });
  method("getAttributeNames", [](const Info& info) {
    NodeCall call(info);
    if (!call.ok() || !call.node->IsElement()) return;
    std::vector<v8::Local<v8::Value>> names;
    for (const auto& [name, value] : call.node->attributes()) names.push_back(ScriptText(info.GetIsolate(), name));
    info.GetReturnValue().Set(v8::Array::New(info.GetIsolate(), names.data(), names.size()));
  });
  accessor("id", &ReflectedAttribute<kIdAttribute>, &SetReflectedAttribute<kIdAttribute>);
  accessor("className", &ReflectedAttribute<kClassAttribute>, &SetReflectedAttribute<kClassAttribute>);
  getter("classList", &ClassList);
  getter("dataset", &Dataset);
  // A check box's or radio button's state is its checked attribute, as a control's value is its value attribute.
  accessor(
      "checked",
      [](const Info& info) {
        NodeCall call(info);
        // Presence alone counts, so an attribute whose value is the word false still means
        // checked.
        if (call.ok() && call.node->IsHtmlElement("input"))
          info.GetReturnValue().Set(call.node->GetAttribute("checked") != nullptr);
      },
      [](const Info& info) {
        NodeCall call(info);
        if (!call.ok() || !call.node->IsHtmlElement("input") || info.Length() < 1) return;
        if (info[0]->BooleanValue(info.GetIsolate())) {
          SetAttribute(call, "checked", "");
        } else {
          call.node->RemoveAttribute("checked");
        }
      });

  // Markup both ways.
  accessor(
      "innerHTML",
      [](const Info& info) {
        NodeCall call(info);
        if (call.ok() && !IsCharacterData(*call.node))
          info.GetReturnValue().Set(ScriptText(info.GetIsolate(), ChildrenHtml(*call.node)));
      },
      [](const Info& info) {
        NodeCall call(info);
        if (!call.ok() || IsCharacterData(*call.node) || info.Length() < 1) return;
        // null empties the node instead of writing the word null into it.
        const std::string html = info[0]->IsNull() ? std::string() : Utf8Of(info.GetIsolate(), info[0]);
        dom::Node& holder = ChildrenHolder(*call.node);
        // Parsed before the old children leave. The context is the node itself and not `holder`,
        // so a template's markup is read by the rules for a template although it lands in its
        // contents.
        dom::Node& fragment = ParseFragment(*call.node, html);
        // Lives until the callback ends, so the removals and the insertion fall into the same
        // batch. The parsing above stays outside it.
        ScopedMutationBatch batch(*call.frame);
        RemoveAllChildren(*call.frame, holder);
        InsertBeforeFromScript(*call.frame, holder, fragment, nullptr);
      });
  accessor(
      "outerHTML",
      [](const Info& info) {
        NodeCall call(info);
        if (call.ok() && call.node->IsElement())
          info.GetReturnValue().Set(ScriptText(info.GetIsolate(), dom::SerializeNode(*call.node)));
      },
      [](const Info& info) {
        NodeCall call(info);
        if (!call.ok() || !call.node->IsElement() || info.Length() < 1) return;
        dom::Node* parent = call.node->parent();
        // An element without a parent has no place to put a replacement, so the assignment does
        // nothing.
        if (!parent) return;
        if (parent->type() == dom::NodeType::kDocument) {
          ThrowDomException(info.GetIsolate(), "NoModificationAllowedError",
                            Failed("outerHTML", "Element",
                                   "This element's parent is of type '#document', which is not an element node."));
          return;
        }
        // The parent is the context, as the parsed nodes become its children and not those of the
        // element they replace.
        dom::Node& fragment = ParseFragment(*parent, Utf8Of(info.GetIsolate(), info[0]));
        // Read before the removal, which parts the element from its siblings. It is null for a
        // last child, and the new nodes are then appended.
        dom::Node* reference = call.node->next_sibling();
        ScopedMutationBatch batch(*call.frame);
        RemoveFromScript(*call.frame, *call.node);
        InsertBeforeFromScript(*call.frame, *parent, fragment, reference);
      });
  method("insertAdjacentHTML", [](const Info& info) {
    // Converted before the position is looked at. The lambda may hold it by reference, since
    // InsertAdjacent calls it before returning and does not keep it.
    const std::string html = info.Length() > 1 ? Utf8Of(info.GetIsolate(), info[1]) : "undefined";
    InsertAdjacent(info, "insertAdjacentHTML",
                   [&](const NodeCall&, dom::Node& context) { return &ParseFragment(context, html); });
  });
  method("insertAdjacentText", [](const Info& info) {
    // The text goes into a text node unparsed, so characters that would begin a tag in markup stay
    // plain characters.
    const std::string text = info.Length() > 1 ? Utf8Of(info.GetIsolate(), info[1]) : "undefined";
    InsertAdjacent(info, "insertAdjacentText",
                   [&](const NodeCall& call, dom::Node&) { return &call.node->document().CreateText(text); });
  });
  method("insertAdjacentElement", [](const Info& info) {
    // Tested ahead of the position, so an unusable second argument is reported even when the first
    // is wrong too.
    dom::Node* element = info.Length() > 1 ? NodeOfValue(info.GetIsolate()->GetCurrentContext(), info[1]) : nullptr;
    if (!element || !element->IsElement()) {
      info.GetIsolate()->ThrowException(v8::Exception::TypeError(ScriptText(
          info.GetIsolate(), Failed("insertAdjacentElement", "Element", "parameter 2 is not of type 'Element'."))));
      return;
    }
    InsertAdjacent(info, "insertAdjacentElement", [&](const NodeCall&, dom::Node&) { return element; });
  });

  // Selectors.
  method("querySelector", [](const Info& info) {
    NodeCall call(info);
    if (!call.ok()) return;
    std::optional<css::SelectorList> list = SelectorsOf(info, call, "querySelector");
    if (!list) return;
    std::vector<dom::Node*> found = Query(call, *list, true);
    // `found` holds one node at most here, because the walk was told to stop at the first match;
    // none gives null.
    info.GetReturnValue().Set(call.Wrap(found.empty() ? nullptr : found[0]));
  });
  method("querySelectorAll", [](const Info& info) {
    NodeCall call(info);
    if (!call.ok()) return;
    std::optional<css::SelectorList> list = SelectorsOf(info, call, "querySelectorAll");
    if (list)
      SetCollection(
          info, NewStaticNodeList(info.GetIsolate()->GetCurrentContext(), ArrayOf(call, Query(call, *list, false))));
  });
  method("matches", [](const Info& info) {
    NodeCall call(info);
    if (!call.ok() || !call.node->IsElement()) return;
    std::optional<css::SelectorList> list = SelectorsOf(info, call, "matches");
    // The scope is the element being tested, so :scope matches it.
    if (list) info.GetReturnValue().Set(css::MatchesSelectorList(*list, *call.node, MatchContextOf(call)));
  });
  method("closest", [](const Info& info) {
    NodeCall call(info);
    if (!call.ok() || !call.node->IsElement()) return;
    std::optional<css::SelectorList> list = SelectorsOf(info, call, "closest");
    if (!list) return;
    const css::MatchContext context = MatchContextOf(call);
    // Starts with the element itself, so closest() may return it, and ends at the first ancestor
    // that is not an element, such as the document or a fragment. The scope stays the starting
    // element for each ancestor tested.
    for (dom::Node* n = call.node; n && n->IsElement(); n = n->parent()) {
      if (css::MatchesSelectorList(*list, *n, context)) return info.GetReturnValue().Set(call.Wrap(n));
    }
    info.GetReturnValue().SetNull();
  });
  method("getElementsByTagName", [](const Info& info) {
    // The argument is turned into text once, here, and the live collection is given that text for
    // its later reads. V8 hands out undefined for a missing argument, so the call then looks for
    // that name.
    if (NodeCall call(info); call.ok())
      SetCollection(info, NewLiveCollection(info.GetIsolate()->GetCurrentContext(), info.This(),
                                            CollectionKind::kTagName, Utf8Of(info.GetIsolate(), info[0])));
  });
  method("getElementsByClassName", [](const Info& info) {
    // The argument may list several classes: "a b" asks for the elements that have both.
    if (NodeCall call(info); call.ok())
      SetCollection(info, NewLiveCollection(info.GetIsolate()->GetCurrentContext(), info.This(),
                                            CollectionKind::kClassName, Utf8Of(info.GetIsolate(), info[0])));
  });
}

}  // namespace web
