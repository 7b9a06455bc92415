/*
 * Backs the script-visible node lists, element collections, attribute maps and Attr objects of a
 * frame with V8 callbacks over the DOM tree. These objects carry no C++ state: private properties
 * on them lead back to a node's wrapper, which the callbacks turn into a dom::Node again, treating
 * a node from a document the frame no longer shows as absent. Live collections are read through
 * ItemsOf, which reuses its last array until the document's change count moves; attribute maps
 * have no such cache and read the element directly. DefineCollectionInterface installs the
 * callbacks on the templates, while NewLiveCollection, NewStaticNodeList and AttributesOf make the
 * objects and set the private properties the callbacks depend on.
 */
#include "engine/renderer/web/node_collections.h"

#include <algorithm>

#include "engine/base/strings/string_util.h"
#include "engine/renderer/dom/document.h"
#include "engine/renderer/web/dom_exception.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_script_contexts.h"
#include "engine/renderer/web/script_calls.h"
#include "engine/renderer/web/script_text.h"
#include "engine/renderer/web/tree_mutation.h"

namespace web {
namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;

// What a collection object keeps, as private properties: its root's wrapper, its kind and argument, and the
// items of its last read with the document's tree version at that read (or, for a static list, its items).
constexpr char kRootKey[] = "kestrane.collectionRoot";
constexpr char kKindKey[] = "kestrane.collectionKind";
constexpr char kArgumentKey[] = "kestrane.collectionArgument";
constexpr char kItemsKey[] = "kestrane.collectionItems";
constexpr char kVersionKey[] = "kestrane.collectionVersion";
// When this holds an array, ItemsOf returns it at once and the root, kind, argument and version
// keys play no part.
constexpr char kStaticKey[] = "kestrane.collectionStatic";
// Unlike the keys above, this one and the next two sit on the node's own wrapper and point to the
// object made for it, so that `node.childNodes === node.childNodes` holds.
constexpr char kChildNodesKey[] = "kestrane.childNodes";
constexpr char kChildrenKey[] = "kestrane.children";
constexpr char kAttributesKey[] = "kestrane.attributes";
// An Attr keeps its element's wrapper and its name; an element's attributes map keeps its Attr objects by name.
constexpr char kAttrElementKey[] = "kestrane.attrElement";
constexpr char kAttrNameKey[] = "kestrane.attrName";
// Holds a JavaScript Map from attribute name to Attr. AttrObject stores it on the element's
// wrapper, not on the NamedNodeMap object.
constexpr char kAttrObjectsKey[] = "kestrane.attrObjects";

// A private property that was not set comes back as undefined, not as an empty handle; an empty
// handle means the lookup itself failed. Callers therefore test the type of the value as well as
// IsEmpty().
v8::Local<v8::Value> GetKept(v8::Local<v8::Context> context, v8::Local<v8::Object> object, const char* name) {
  v8::Local<v8::Value> value;
  if (!object->GetPrivate(context, PrivateKey(context->GetIsolate(), name)).ToLocal(&value)) return {};
  return value;
}

// Check() ends the process if the property cannot be stored, so code after a Keep may count on the
// value being there.
void Keep(v8::Local<v8::Context> context, v8::Local<v8::Object> object, const char* name, v8::Local<v8::Value> value) {
  object->SetPrivate(context, PrivateKey(context->GetIsolate(), name), value).Check();
}

// The five characters HTML counts as ASCII whitespace. Vertical tab is not among them, which is
// why isspace() would split class names differently.
bool IsHtmlSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Reads the tree afresh, in document order. The argument matters to the tag name and class name
// kinds; the others ignore it.
std::vector<dom::Node*> NodesOf(const dom::Node& root, CollectionKind kind, const std::string& argument) {
  switch (kind) {
    case CollectionKind::kChildNodes:
    case CollectionKind::kChildren: {
      std::vector<dom::Node*> children;
      for (dom::Node* child = root.first_child(); child; child = child->next_sibling()) {
        // childNodes takes text and comment nodes too, while children keeps elements alone.
        if (kind == CollectionKind::kChildNodes || child->IsElement()) children.push_back(child);
      }
      return children;
    }
    case CollectionKind::kTagName:
      return ElementsByTagName(root, argument);
    case CollectionKind::kClassName:
      return ElementsByClassName(root, argument);
    case CollectionKind::kFormControls:
      return FormControlsOf(root);
  }
  return {};
}

// The collection's items now: read again when the tree changed since the last read. Empty when the root's
// context went.
v8::Local<v8::Array> ItemsOf(v8::Local<v8::Context> context, v8::Local<v8::Object> collection) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> kept = GetKept(context, collection, kStaticKey);
  // A static list is handed out as it was stored, with no look at the tree, so later changes to
  // the document do not alter its length or order.
  if (!kept.IsEmpty() && kept->IsArray()) return kept.As<v8::Array>();
  FrameScriptContexts* contexts = FrameScriptContexts::FromContext(context);
  v8::Local<v8::Value> root_wrapper = GetKept(context, collection, kRootKey);
  dom::Node* root = contexts && !root_wrapper.IsEmpty() ? NodeOfValue(context, root_wrapper) : nullptr;
  // After the frame has moved to another document, a collection kept by script reads as empty. The
  // empty array is not stored on the collection.
  if (!root || &root->document() != &contexts->frame()->document()) return v8::Array::New(isolate);
  // The count is held as a double because it is stored on the collection as a JavaScript number;
  // whole numbers up to 2^53 compare exactly.
  const double version = static_cast<double>(root->document().change_count());
  v8::Local<v8::Value> items = GetKept(context, collection, kItemsKey);
  v8::Local<v8::Value> read_at = GetKept(context, collection, kVersionKey);
  // On the first read both values are undefined, so the test fails and the tree is walked. If that
  // walk was made at count 7, reads return the same array while the count is 7, and the first read
  // at 8 walks again, even if the change was elsewhere in the document.
  if (items->IsArray() && read_at->IsNumber() && read_at.As<v8::Number>()->Value() == version)
    return items.As<v8::Array>();
  // The kind was stored as an integer by NewLiveCollection, so the numbers of CollectionKind must
  // convert back to the same enumerators here.
  const auto kind = static_cast<CollectionKind>(GetKept(context, collection, kKindKey).As<v8::Int32>()->Value());
  const std::string argument = Utf8Of(isolate, GetKept(context, collection, kArgumentKey));
  // Wrappers are asked for by world, so the items are the objects that belong to the world of the
  // calling context.
  const int world = FrameScriptContexts::WorldIdOf(context);
  std::vector<v8::Local<v8::Value>> wrappers;
  for (dom::Node* node : NodesOf(*root, kind, argument))
    wrappers.push_back(WrapperOrNull(*contexts->frame(), world, node));
  v8::Local<v8::Array> array = v8::Array::New(isolate, wrappers.data(), wrappers.size());
  // A new array replaces the old one rather than being edited in place, so a caller still holding
  // the earlier array keeps a consistent list.
  Keep(context, collection, kItemsKey, array);
  Keep(context, collection, kVersionKey, v8::Number::New(isolate, version));
  return array;
}

// Gives an empty handle when the index is past the end. Callers choose what that means: indexed
// access leaves the property unanswered, item() returns null.
v8::Local<v8::Value> ItemAt(v8::Local<v8::Context> context, v8::Local<v8::Object> collection, uint32_t index) {
  v8::Local<v8::Array> items = ItemsOf(context, collection);
  if (index >= items->Length()) return {};
  return items->Get(context, index).ToLocalChecked();
}

// Leaving the return value unset tells V8 that the interceptor has no answer, and the lookup goes
// on as for an ordinary object. With three items, `list[3]` takes that path.
void CollectionIndexGet(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Value> item = ItemAt(info.GetIsolate()->GetCurrentContext(), info.Holder(), index);
  if (!item.IsEmpty()) info.GetReturnValue().Set(item);
}

// Answers whether an index exists and with which attributes. With three items, `2 in list` is
// true, while index 3 is left unanswered. DontEnum is not set, so the indices show up in
// enumeration.
void CollectionIndexQuery(uint32_t index, const v8::PropertyCallbackInfo<v8::Integer>& info) {
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  if (index < ItemsOf(context, info.Holder())->Length())
    info.GetReturnValue().Set(v8::PropertyAttribute::ReadOnly | v8::PropertyAttribute::DontDelete);
}

// Setting a return value is what marks the write as handled. Without it V8 would go on to store an
// ordinary property under that index.
void CollectionIndexSet(uint32_t, v8::Local<v8::Value>, const v8::PropertyCallbackInfo<v8::Value>& info) {
  // Items cannot be assigned; the assignment is ignored, as in a browser outside strict mode.
  info.GetReturnValue().Set(v8::Undefined(info.GetIsolate()));
}

// Supplies the indices for key enumeration such as `for...in` and Object.keys; it must agree with
// CollectionIndexQuery on the length, and both take it from ItemsOf.
void CollectionIndexList(const v8::PropertyCallbackInfo<v8::Array>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  const uint32_t length = ItemsOf(isolate->GetCurrentContext(), info.Holder())->Length();
  std::vector<v8::Local<v8::Value>> indices;
  for (uint32_t i = 0; i < length; ++i) indices.push_back(v8::Integer::NewFromUnsigned(isolate, i));
  info.GetReturnValue().Set(v8::Array::New(isolate, indices.data(), indices.size()));
}

void Length(const Info& info) {
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  info.GetReturnValue().Set(ItemsOf(context, info.This())->Length());
}

void Item(const Info& info) {
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  const double index = info.Length() > 0 ? info[0]->NumberValue(context).FromMaybe(0) : 0;
  v8::Local<v8::Value> item;
  // The range is tested on the double because casting a value that uint32_t cannot hold is
  // undefined. The cast drops the fraction, so item(1.7) reads index 1, and item(-1) ends as null.
  if (index >= 0 && index < 4294967295.0) item = ItemAt(context, info.This(), static_cast<uint32_t>(index));
  if (item.IsEmpty()) return info.GetReturnValue().SetNull();
  info.GetReturnValue().Set(item);
}

// An item that no longer resolves to a node stays in the result as a null pointer. Dropping it
// would shift the positions that NamedItemValue uses to get back from node to wrapper.
std::vector<dom::Node*> NodesOfItems(v8::Local<v8::Context> context, v8::Local<v8::Array> items) {
  std::vector<dom::Node*> nodes;
  for (uint32_t i = 0; i < items->Length(); ++i)
    nodes.push_back(NodeOfValue(context, items->Get(context, i).ToLocalChecked()));
  return nodes;
}

// The item of that id or name (namedItem), or an empty handle.
v8::Local<v8::Value> NamedItemValue(v8::Local<v8::Context> context, v8::Local<v8::Object> collection,
                                    const std::string& name) {
  // The array is read once and used both for the search and for the result, so position i means
  // the same item in `nodes` and in `items`.
  v8::Local<v8::Array> items = ItemsOf(context, collection);
  const std::vector<dom::Node*> nodes = NodesOfItems(context, items);
  dom::Node* found = NamedItemOf(nodes, name);
  for (size_t i = 0; found && i < nodes.size(); ++i) {
    if (nodes[i] == found) return items->Get(context, static_cast<uint32_t>(i)).ToLocalChecked();
  }
  return {};
}

void NamedItem(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // A missing argument is read as the text \"undefined\", which is what JavaScript's undefined
  // becomes when converted to a string.
  const std::string name = info.Length() > 0 ? Utf8Of(isolate, info[0]) : "undefined";
  v8::Local<v8::Value> item = NamedItemValue(isolate->GetCurrentContext(), info.This(), name);
  if (item.IsEmpty()) return info.GetReturnValue().SetNull();
  info.GetReturnValue().Set(item);
}

// `collection.name`: named items read as properties where no member of that name is.
void CollectionNamedGet(v8::Local<v8::Name> property, const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Value> item = NamedItemValue(isolate->GetCurrentContext(), info.Holder(), Utf8Of(isolate, property));
  if (!item.IsEmpty()) info.GetReturnValue().Set(item);
}

// ---- Attr and NamedNodeMap

struct AttrCall {
  Frame* frame = nullptr;
  dom::Node* element = nullptr;
  std::string name;
  explicit AttrCall(const Info& info) {
    v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
    FrameScriptContexts* contexts = FrameScriptContexts::FromContext(context);
    v8::Local<v8::Value> wrapper = GetKept(context, info.This(), kAttrElementKey);
    v8::Local<v8::Value> kept_name = GetKept(context, info.This(), kAttrNameKey);
    if (!contexts || wrapper.IsEmpty() || !kept_name->IsString()) return;
    frame = contexts->frame();
    element = NodeOfValue(context, wrapper);
    // An Attr that outlives its document loses its element but keeps its name, so `name` still
    // answers while `ownerElement` gives null.
    if (element && &element->document() != &frame->document()) element = nullptr;
    name = Utf8Of(info.GetIsolate(), kept_name);
  }
};

// The Attr object of the element's attribute `name`, the same one every time.
v8::Local<v8::Value> AttrObject(v8::Local<v8::Context> context, v8::Local<v8::Object> element,
                                const std::string& name) {
  // An Attr stores no value, just the element's wrapper and the name, and its accessors look the
  // value up when called. This method does not check that the attribute exists; callers do that
  // first, or take the name from the element's own list.
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Value> kept = GetKept(context, element, kAttrObjectsKey);
  v8::Local<v8::Map> objects;
  if (kept->IsMap()) {
    objects = kept.As<v8::Map>();
  } else {
    objects = v8::Map::New(isolate);
    Keep(context, element, kAttrObjectsKey, objects);
  }
  v8::Local<v8::String> key = ScriptText(isolate, name);
  v8::Local<v8::Value> attr = objects->Get(context, key).ToLocalChecked();
  // Map::Get gives undefined for a name not seen before, and the code below then makes the Attr
  // and records it for the next call.
  if (attr->IsObject()) return attr;
  NodeWrapperTable* wrappers = FrameScriptContexts::WrappersOf(context);
  v8::Local<v8::Object> made;
  if (!wrappers || !wrappers->interfaces().NewExtra(context, DomInterfaces::Extra::kAttr).ToLocal(&made)) return {};
  Keep(context, made, kAttrElementKey, element);
  Keep(context, made, kAttrNameKey, key);
  objects->Set(context, key, made).ToLocalChecked();
  return made;
}

// Finds the element behind an attributes map and also hands back its wrapper, which AttrObject
// needs. The result is null when the node is gone, belongs to another document or is not an
// element; `wrapper` is written even then, so callers must test the returned pointer before using
// it.
dom::Node* MapElement(v8::Local<v8::Context> context, v8::Local<v8::Object> map, v8::Local<v8::Value>* wrapper) {
  *wrapper = GetKept(context, map, kRootKey);
  FrameScriptContexts* contexts = FrameScriptContexts::FromContext(context);
  dom::Node* element = contexts && !wrapper->IsEmpty() ? NodeOfValue(context, *wrapper) : nullptr;
  return element && &element->document() == &contexts->frame()->document() && element->IsElement() ? element : nullptr;
}

// Lowercases the name for HTML elements, whose attribute names match without regard to ASCII case:
// \"DATA-X\" becomes \"data-x\". On SVG and other elements a name such as \"viewBox\" must keep
// its case. Bytes outside A to Z are left alone, so UTF-8 sequences stay intact.
std::string AttributeName(const dom::Node& element, std::string name) {
  if (element.element_namespace() != dom::ElementNamespace::kHtml) return name;
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c); });
  return name;
}

void MapIndexGet(uint32_t index, const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  v8::Local<v8::Value> wrapper;
  dom::Node* element = MapElement(context, info.Holder(), &wrapper);
  if (!element || index >= element->attributes().size()) return;
  // The position is turned into a name first, because Attr objects are kept by name. An Attr thus
  // stays tied to its attribute when others are added or removed and positions shift.
  v8::Local<v8::Value> attr = AttrObject(context, wrapper.As<v8::Object>(), element->attributes()[index].first);
  if (!attr.IsEmpty()) info.GetReturnValue().Set(attr);
}

void MapIndexQuery(uint32_t index, const v8::PropertyCallbackInfo<v8::Integer>& info) {
  v8::Local<v8::Value> wrapper;
  dom::Node* element = MapElement(info.GetIsolate()->GetCurrentContext(), info.Holder(), &wrapper);
  if (element && index < element->attributes().size())
    info.GetReturnValue().Set(v8::PropertyAttribute::ReadOnly | v8::PropertyAttribute::DontDelete);
}

void MapIndexList(const v8::PropertyCallbackInfo<v8::Array>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Value> wrapper;
  dom::Node* element = MapElement(isolate->GetCurrentContext(), info.Holder(), &wrapper);
  std::vector<v8::Local<v8::Value>> indices;
  // The element test is part of the loop condition, so a map without an element lists no indices.
  for (uint32_t i = 0; element && i < element->attributes().size(); ++i)
    indices.push_back(v8::Integer::NewFromUnsigned(isolate, i));
  info.GetReturnValue().Set(v8::Array::New(isolate, indices.data(), indices.size()));
}

// attributes.class, attributes['data-x']: the Attr of that name. Names the prototype answers stay its own.
void MapNamedGet(v8::Local<v8::Name> property, const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  v8::Local<v8::Value> wrapper;
  dom::Node* element = MapElement(context, info.Holder(), &wrapper);
  if (!element || !property->IsString()) return;
  const std::string name = Utf8Of(info.GetIsolate(), property);
  // The name is used as written, without AttributeName: `attributes.CLASS` does not find an
  // attribute stored as \"class\", although getNamedItem('CLASS') on an HTML element does. The
  // test also keeps AttrObject from making an Attr for any property name that script happens to
  // read.
  if (!element->GetAttribute(name)) return;
  v8::Local<v8::Value> attr = AttrObject(context, wrapper.As<v8::Object>(), name);
  if (!attr.IsEmpty()) info.GetReturnValue().Set(attr);
}

void MapLength(const Info& info) {
  v8::Local<v8::Value> wrapper;
  dom::Node* element = MapElement(info.GetIsolate()->GetCurrentContext(), info.This(), &wrapper);
  info.GetReturnValue().Set(static_cast<uint32_t>(element ? element->attributes().size() : 0));
}

void MapItem(const Info& info) {
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  v8::Local<v8::Value> wrapper;
  dom::Node* element = MapElement(context, info.This(), &wrapper);
  const double index = info.Length() > 0 ? info[0]->NumberValue(context).FromMaybe(0) : 0;
  if (!element || index < 0 || index >= static_cast<double>(element->attributes().size()))
    return info.GetReturnValue().SetNull();
  v8::Local<v8::Value> attr =
      AttrObject(context, wrapper.As<v8::Object>(), element->attributes()[static_cast<size_t>(index)].first);
  if (!attr.IsEmpty()) info.GetReturnValue().Set(attr);
}

void MapGetNamedItem(const Info& info) {
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  v8::Local<v8::Value> wrapper;
  dom::Node* element = MapElement(context, info.This(), &wrapper);
  // With no element behind the map the call returns undefined; null is kept for an element that
  // lacks the attribute.
  if (!element) return;
  const std::string name =
      AttributeName(*element, info.Length() > 0 ? Utf8Of(info.GetIsolate(), info[0]) : "undefined");
  if (!element->GetAttribute(name)) return info.GetReturnValue().SetNull();
  v8::Local<v8::Value> attr = AttrObject(context, wrapper.As<v8::Object>(), name);
  if (!attr.IsEmpty()) info.GetReturnValue().Set(attr);
}

void MapRemoveNamedItem(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> wrapper;
  dom::Node* element = MapElement(context, info.This(), &wrapper);
  if (!element) return;
  const std::string name = AttributeName(*element, info.Length() > 0 ? Utf8Of(isolate, info[0]) : "undefined");
  // Tested before AttrObject runs, since that would make and store an Attr for a name the element
  // does not have.
  if (!element->GetAttribute(name)) {
    ThrowDomException(
        isolate, "NotFoundError",
        "Failed to execute 'removeNamedItem' on 'NamedNodeMap': No item with name '" + name + "' was found.");
    return;
  }
  v8::Local<v8::Value> attr = AttrObject(context, wrapper.As<v8::Object>(), name);
  element->RemoveAttribute(name);
  if (!attr.IsEmpty()) info.GetReturnValue().Set(attr);
}

}  // namespace

// Collects matching descendants in tree order, leaving out the root itself. HTML elements are
// compared with the lowercased name and others with the name as given: \"DIV\" finds an HTML div,
// and \"linearGradient\" finds the SVG element of exactly that spelling.
std::vector<dom::Node*> ElementsByTagName(const dom::Node& root, const std::string& name) {
  std::vector<dom::Node*> found;
  std::string lower = name;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c | 0x20 : c); });
  for (dom::Node* n = dom::NextInPreOrder(&root, &root); n; n = dom::NextInPreOrder(n, &root)) {
    if (!n->IsElement()) continue;
    const bool html = n->element_namespace() == dom::ElementNamespace::kHtml;
    if (name == "*" || n->local_name() == (html ? lower : name)) found.push_back(n);
  }
  return found;
}

// Splits on HTML whitespace and drops repeats, keeping the order of first appearance: \" a b  a \"
// gives \"a\", \"b\".
std::vector<std::string> HtmlWordsOf(std::string_view value) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < value.size()) {
    while (i < value.size() && IsHtmlSpace(value[i])) ++i;
    const size_t start = i;
    while (i < value.size() && !IsHtmlSpace(value[i])) ++i;
    // Trailing whitespace leaves i equal to start at the end of the text, and this test keeps that
    // from adding an empty word.
    if (i > start) {
      std::string word(value.substr(start, i - start));
      if (std::find(words.begin(), words.end(), word) == words.end()) words.push_back(std::move(word));
    }
  }
  return words;
}

std::vector<dom::Node*> ElementsByClassName(const dom::Node& root, const std::string& names) {
  std::vector<dom::Node*> found;
  const std::vector<std::string> wanted = HtmlWordsOf(names);
  // Without this return, all_of over an empty list would be true and every element with a class
  // attribute would match.
  if (wanted.empty()) return found;
  for (dom::Node* n = dom::NextInPreOrder(&root, &root); n; n = dom::NextInPreOrder(n, &root)) {
    const std::string* value = n->IsElement() ? n->GetAttribute("class") : nullptr;
    if (!value) continue;
    const std::vector<std::string> classes = HtmlWordsOf(*value);
    // Each wanted name must be present, in whatever order: \"b a\" matches class=\"a x b\" but not
    // class=\"a\". The comparison is case-sensitive.
    if (std::all_of(wanted.begin(), wanted.end(), [&](const std::string& c) {
          return std::find(classes.begin(), classes.end(), c) != classes.end();
        })) {
      found.push_back(n);
    }
  }
  return found;
}

// Lists the controls a form owns, in tree order, whether they stand inside it or name it through
// their `form` attribute.
std::vector<dom::Node*> FormControlsOf(const dom::Node& form) {
  static constexpr std::string_view kListed[] = {"button", "fieldset", "input",   "object",
                                                 "output", "select",   "textarea"};
  const std::string* id = form.GetAttribute("id");
  std::vector<dom::Node*> controls;
  // A control tied by its `form` attribute can stand anywhere in the document, so a connected form
  // is searched for from the document's root. For a disconnected form the walk covers its own
  // subtree.
  const dom::Node& root = form.IsConnected() ? form.document().root() : form;
  for (dom::Node* n = dom::NextInPreOrder(&root, &root); n; n = dom::NextInPreOrder(n, &root)) {
    if (!n->IsElement() || n->element_namespace() != dom::ElementNamespace::kHtml) continue;
    if (std::find(std::begin(kListed), std::end(kListed), n->local_name()) == std::end(kListed)) continue;
    if (n->IsHtmlElement("input")) {
      const std::string* type = n->GetAttribute("type");
      // Image inputs are left out, as HTML excludes them from form.elements for historical
      // reasons.
      if (type && base::EqualsCaseInsensitiveASCII(*type, "image")) continue;
    }
    const std::string* owner = n->GetAttribute("form");
    bool belongs = false;
    if (owner) {
      // A `form` attribute overrides nesting: a control inside this form with form=\"other\" is
      // not counted here. An empty attribute matches no form, even one whose id is empty.
      belongs = id && !id->empty() && *owner == *id;
    } else {
      // Without the attribute the nearest form ancestor is the owner, so a control in a form
      // nested inside this one belongs to the inner form.
      dom::Node* ancestor = n->parent();
      while (ancestor && !ancestor->IsHtmlElement("form")) ancestor = ancestor->parent();
      belongs = ancestor == &form;
    }
    if (belongs) controls.push_back(n);
  }
  return controls;
}

// Returns the first match or null, and accepts null entries in `nodes`, which NodesOfItems can
// produce.
dom::Node* NamedItemOf(const std::vector<dom::Node*>& nodes, const std::string& name) {
  if (name.empty()) return nullptr;
  // Ids are tried over the whole list before names. With a first node of name=\"x\" and a second
  // of id=\"x\", the result for \"x\" is the second.
  for (const char* attribute : {"id", "name"}) {
    for (dom::Node* node : nodes) {
      const std::string* value = node && node->IsElement() ? node->GetAttribute(attribute) : nullptr;
      if (value && *value == name) return node;
    }
  }
  return nullptr;
}

// Fills in the template of one interface. Accessors and methods go on the prototype, while the
// index and name interceptors go on the instance template, because they must act on the collection
// object itself. Templates have to be complete before objects are made from them.
void DefineCollectionInterface(v8::Isolate* isolate, DomInterfaces::Extra extra,
                               v8::Local<v8::FunctionTemplate> function) {
  v8::Local<v8::ObjectTemplate> prototype = function->PrototypeTemplate();
  auto getter = [&](const char* name, v8::FunctionCallback callback) {
    // The empty setter makes the property read-only to script.
    prototype->SetAccessorProperty(ScriptText(isolate, name), v8::FunctionTemplate::New(isolate, callback), {},
                                   v8::DontEnum);
  };
  auto method = [&](const char* name, v8::FunctionCallback callback) {
    prototype->Set(isolate, name, v8::FunctionTemplate::New(isolate, callback), v8::DontEnum);
  };
  v8::Local<v8::ObjectTemplate> instance = function->InstanceTemplate();
  switch (extra) {
    case DomInterfaces::Extra::kNodeList:
    case DomInterfaces::Extra::kHtmlCollection:
      instance->SetHandler(v8::IndexedPropertyHandlerConfiguration(
          &CollectionIndexGet, &CollectionIndexSet, &CollectionIndexQuery, nullptr, &CollectionIndexList));
      getter("length", &Length);
      method("item", &Item);
      if (extra == DomInterfaces::Extra::kHtmlCollection) {
        method("namedItem", &NamedItem);
        // kNonMasking makes V8 ask this handler after own and prototype properties, so a control
        // with id \"length\" does not hide the collection's length. kOnlyInterceptStrings keeps
        // symbols such as Symbol.iterator away from it.
        instance->SetHandler(v8::NamedPropertyHandlerConfiguration(
            &CollectionNamedGet, nullptr, nullptr, nullptr, nullptr, v8::Local<v8::Value>(),
            static_cast<v8::PropertyHandlerFlags>(static_cast<int>(v8::PropertyHandlerFlags::kOnlyInterceptStrings) |
                                                  static_cast<int>(v8::PropertyHandlerFlags::kNonMasking))));
      }
      return;
    case DomInterfaces::Extra::kNamedNodeMap:
      instance->SetHandler(v8::IndexedPropertyHandlerConfiguration(&MapIndexGet, &CollectionIndexSet, &MapIndexQuery,
                                                                   nullptr, &MapIndexList));
      instance->SetHandler(v8::NamedPropertyHandlerConfiguration(
          &MapNamedGet, nullptr, nullptr, nullptr, nullptr, v8::Local<v8::Value>(),
          static_cast<v8::PropertyHandlerFlags>(static_cast<int>(v8::PropertyHandlerFlags::kOnlyInterceptStrings) |
                                                static_cast<int>(v8::PropertyHandlerFlags::kNonMasking))));
      getter("length", &MapLength);
      method("item", &MapItem);
      method("getNamedItem", &MapGetNamedItem);
      method("removeNamedItem", &MapRemoveNamedItem);
      return;
    case DomInterfaces::Extra::kAttr: {
      auto name = [](const Info& info) {
        AttrCall call(info);
        if (call.frame) info.GetReturnValue().Set(ScriptText(info.GetIsolate(), call.name));
      };
      getter("name", name);
      getter("localName", name);
      getter("nodeName", name);
      // 2 is the DOM's ATTRIBUTE_NODE.
      getter("nodeType", [](const Info& info) { info.GetReturnValue().Set(2); });
      getter("specified", [](const Info& info) { info.GetReturnValue().Set(true); });
      getter("namespaceURI", [](const Info& info) { info.GetReturnValue().SetNull(); });
      getter("prefix", [](const Info& info) { info.GetReturnValue().SetNull(); });
      getter("ownerElement", [](const Info& info) {
        AttrCall call(info);
        if (!call.frame) return;
        v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
        // The Attr keeps its element's wrapper after the attribute is removed, so the element's
        // present attributes decide whether it still counts as the owner.
        if (call.element && call.element->GetAttribute(call.name))
          return info.GetReturnValue().Set(GetKept(context, info.This(), kAttrElementKey));
        info.GetReturnValue().SetNull();
      });
      auto value_get = [](const Info& info) {
        AttrCall call(info);
        const std::string* value = call.element ? call.element->GetAttribute(call.name) : nullptr;
        info.GetReturnValue().Set(ScriptText(info.GetIsolate(), value ? *value : ""));
      };
      auto value_set = [](const Info& info) {
        AttrCall call(info);
        // Assigning to an Attr whose attribute has been removed does nothing; without the
        // GetAttribute test it would put the attribute back on the element.
        if (call.element && info.Length() > 0 && call.element->GetAttribute(call.name))
          SetAttributeFromScript(*call.frame, *call.element, call.name, Utf8Of(info.GetIsolate(), info[0]));
      };
      for (const char* member : {"value", "nodeValue", "textContent"}) {
        prototype->SetAccessorProperty(ScriptText(isolate, member), v8::FunctionTemplate::New(isolate, value_get),
                                       v8::FunctionTemplate::New(isolate, value_set), v8::DontEnum);
      }
      return;
    }
  }
}

v8::MaybeLocal<v8::Object> NewLiveCollection(v8::Local<v8::Context> context, v8::Local<v8::Object> root,
                                             CollectionKind kind, const std::string& argument) {
  v8::Isolate* isolate = context->GetIsolate();
  // childNodes and children have one object per node, kept on the node's wrapper. The other kinds
  // get no cache key, so two calls for them give two separate objects.
  const char* cache_key = kind == CollectionKind::kChildNodes ? kChildNodesKey
                          : kind == CollectionKind::kChildren ? kChildrenKey
                                                              : nullptr;
  if (cache_key) {
    v8::Local<v8::Value> cached = GetKept(context, root, cache_key);
    if (!cached.IsEmpty() && cached->IsObject()) return cached.As<v8::Object>();
  }
  NodeWrapperTable* wrappers = FrameScriptContexts::WrappersOf(context);
  if (!wrappers) return {};
  v8::Local<v8::Object> collection;
  const auto extra =
      kind == CollectionKind::kChildNodes ? DomInterfaces::Extra::kNodeList : DomInterfaces::Extra::kHtmlCollection;
  if (!wrappers->interfaces().NewExtra(context, extra).ToLocal(&collection)) return {};
  // The collection refers to its root by wrapper rather than by C++ pointer, so ItemsOf can
  // resolve and check the node again. No items are stored here; the first read fills them in.
  Keep(context, collection, kRootKey, root);
  Keep(context, collection, kKindKey, v8::Integer::New(isolate, static_cast<int>(kind)));
  Keep(context, collection, kArgumentKey, ScriptText(isolate, argument));
  // Stored once the collection has its root, kind and argument, so a cached object is complete.
  // Root and collection then refer to each other, which V8's garbage collector can still reclaim
  // as a cycle.
  if (cache_key) Keep(context, root, cache_key, collection);
  return collection;
}

// Makes a NodeList over a fixed set of items. The array is kept by reference, not copied, so
// changing it afterwards would change the list.
v8::MaybeLocal<v8::Object> NewStaticNodeList(v8::Local<v8::Context> context, v8::Local<v8::Array> items) {
  NodeWrapperTable* wrappers = FrameScriptContexts::WrappersOf(context);
  v8::Local<v8::Object> list;
  if (!wrappers || !wrappers->interfaces().NewExtra(context, DomInterfaces::Extra::kNodeList).ToLocal(&list)) return {};
  Keep(context, list, kStaticKey, items);
  return list;
}

// Returns the element's one attributes map, made at first use. The map holds just the element's
// wrapper, so attributes added or removed later show up without any update to it. An empty result
// means the wrapper table was missing or the object could not be made.
v8::MaybeLocal<v8::Object> AttributesOf(v8::Local<v8::Context> context, v8::Local<v8::Object> element) {
  v8::Local<v8::Value> cached = GetKept(context, element, kAttributesKey);
  if (!cached.IsEmpty() && cached->IsObject()) return cached.As<v8::Object>();
  NodeWrapperTable* wrappers = FrameScriptContexts::WrappersOf(context);
  v8::Local<v8::Object> map;
  if (!wrappers || !wrappers->interfaces().NewExtra(context, DomInterfaces::Extra::kNamedNodeMap).ToLocal(&map))
    return {};
  Keep(context, map, kRootKey, element);
  Keep(context, element, kAttributesKey, map);
  return map;
}

}  // namespace web
