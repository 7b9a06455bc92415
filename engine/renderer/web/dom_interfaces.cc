/*
 * Builds the constructor templates of the DOM's classes and makes script objects from them. Fixed
 * tables give the class names, parents and tags; Build turns them into templates on the first call
 * that needs them and keeps them in two vectors whose positions serve as indices. Install puts one
 * function per template on a context's global, while NewWrapper picks a class from a node's type,
 * namespace and tag and makes an instance of the same template, which is what makes instanceof
 * hold. Reset empties the vectors, so the next call builds anew.
 */
#include "engine/renderer/web/dom_interfaces.h"

#include <unordered_map>

#include "engine/base/logging.h"
#include "engine/renderer/dom/document.h"
#include "engine/renderer/web/document_members.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/frame_script_contexts.h"
#include "engine/renderer/web/node_collections.h"
#include "engine/renderer/web/script_calls.h"
#include "engine/renderer/web/script_text.h"
#include "engine/renderer/web/window_global.h"

namespace web {
namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;

// The node interfaces, each after its parent; the indices below name the ones InterfaceOf picks without a tag.
struct InterfaceEntry {
  const char* name;
  // Null for a root; otherwise the name of an entry higher up in the table, since Build looks the
  // parent up among those already added.
  const char* parent;
};
// Build adds these first and in this order, so an entry's place here is also its index in
// interfaces_. A new row needs an enumerator at the same place below, because InterfaceOf, Install
// and DocumentPrototype index with those.
constexpr InterfaceEntry kNodeInterfaces[] = {
    {"Node", nullptr},
    {"CharacterData", "Node"},
    {"Text", "CharacterData"},
    {"Comment", "CharacterData"},
    {"DocumentType", "Node"},
    {"DocumentFragment", "Node"},
    {"Document", "Node"},
    {"HTMLDocument", "Document"},
    {"Element", "Node"},
    {"HTMLElement", "Element"},
    {"HTMLUnknownElement", "HTMLElement"},
    {"SVGElement", "Element"},
    {"MathMLElement", "Element"},
    {"HTMLMediaElement", "HTMLElement"},
};
// Positions in kNodeInterfaces and so in interfaces_: kNode is 0, kHtmlElement 9,
// kHtmlMediaElement 13, and the first class of the tag table, HTMLAnchorElement, then gets 14.
enum : size_t {
  kNode,
  kCharacterData,
  kText,
  kComment,
  kDocumentType,
  kDocumentFragment,
  kDocument,
  kHtmlDocument,
  kElement,
  kHtmlElement,
  kHtmlUnknownElement,
  kSvgElement,
  kMathMlElement,
  kHtmlMediaElement,
};

// The HTML element interfaces and their tags; the tags of the elements that are only HTMLElement follow.
struct TagInterface {
  const char* interface;
  std::initializer_list<const char*> tags;
};
// A tag belongs in one row only, as InterfaceByTag keeps the first it meets. The last row repeats
// HTMLElement, which the node table already has, just to record its tags; a tag left out of this
// table comes out as HTMLUnknownElement.
const TagInterface kTagInterfaces[] = {
    {"HTMLAnchorElement", {"a"}},
    {"HTMLAreaElement", {"area"}},
    {"HTMLAudioElement", {"audio"}},
    {"HTMLBaseElement", {"base"}},
    {"HTMLBodyElement", {"body"}},
    {"HTMLBRElement", {"br"}},
    {"HTMLButtonElement", {"button"}},
    {"HTMLCanvasElement", {"canvas"}},
    {"HTMLDataElement", {"data"}},
    {"HTMLDataListElement", {"datalist"}},
    {"HTMLDetailsElement", {"details"}},
    {"HTMLDialogElement", {"dialog"}},
    {"HTMLDivElement", {"div"}},
    {"HTMLDListElement", {"dl"}},
    {"HTMLEmbedElement", {"embed"}},
    {"HTMLFieldSetElement", {"fieldset"}},
    {"HTMLFormElement", {"form"}},
    {"HTMLHeadingElement", {"h1", "h2", "h3", "h4", "h5", "h6"}},
    {"HTMLHeadElement", {"head"}},
    {"HTMLHRElement", {"hr"}},
    {"HTMLHtmlElement", {"html"}},
    {"HTMLIFrameElement", {"iframe"}},
    {"HTMLImageElement", {"img"}},
    {"HTMLInputElement", {"input"}},
    {"HTMLLabelElement", {"label"}},
    {"HTMLLegendElement", {"legend"}},
    {"HTMLLIElement", {"li"}},
    {"HTMLLinkElement", {"link"}},
    {"HTMLMapElement", {"map"}},
    {"HTMLMenuElement", {"menu"}},
    {"HTMLMetaElement", {"meta"}},
    {"HTMLMeterElement", {"meter"}},
    {"HTMLModElement", {"del", "ins"}},
    {"HTMLObjectElement", {"object"}},
    {"HTMLOListElement", {"ol"}},
    {"HTMLOptGroupElement", {"optgroup"}},
    {"HTMLOptionElement", {"option"}},
    {"HTMLOutputElement", {"output"}},
    {"HTMLParagraphElement", {"p"}},
    {"HTMLPictureElement", {"picture"}},
    {"HTMLPreElement", {"pre", "listing", "xmp"}},
    {"HTMLProgressElement", {"progress"}},
    {"HTMLQuoteElement", {"q", "blockquote"}},
    {"HTMLScriptElement", {"script"}},
    {"HTMLSelectElement", {"select"}},
    {"HTMLSlotElement", {"slot"}},
    {"HTMLSourceElement", {"source"}},
    {"HTMLSpanElement", {"span"}},
    {"HTMLStyleElement", {"style"}},
    {"HTMLTableCaptionElement", {"caption"}},
    {"HTMLTableCellElement", {"td", "th"}},
    {"HTMLTableColElement", {"col", "colgroup"}},
    {"HTMLTableElement", {"table"}},
    {"HTMLTableRowElement", {"tr"}},
    {"HTMLTableSectionElement", {"thead", "tbody", "tfoot"}},
    {"HTMLTemplateElement", {"template"}},
    {"HTMLTextAreaElement", {"textarea"}},
    {"HTMLTimeElement", {"time"}},
    {"HTMLTitleElement", {"title"}},
    {"HTMLTrackElement", {"track"}},
    {"HTMLUListElement", {"ul"}},
    {"HTMLVideoElement", {"video"}},
    {"HTMLElement",
     {"abbr",    "acronym", "address",  "article",  "aside",     "b",     "basefont", "bdi",    "bdo",
      "big",     "center",  "cite",     "code",     "dd",        "dfn",   "dt",       "em",     "figcaption",
      "figure",  "footer",  "header",   "hgroup",   "i",         "kbd",   "main",     "mark",   "nav",
      "nobr",    "noembed", "noframes", "noscript", "plaintext", "rb",    "rp",       "rt",     "rtc",
      "ruby",    "s",       "samp",     "search",   "section",   "small", "strike",   "strong", "sub",
      "summary", "sup",     "tt",       "u",        "var",       "wbr"}},
};

// Turns the table round, from tag to class name, so h2 finds HTMLHeadingElement in one lookup.
// Keys compare exactly, case included.
const std::unordered_map<std::string, std::string>& InterfaceByTag() {
  // Made on the first call and never deleted, so the returned reference stays valid even while the
  // process exits.
  static const auto* const by_tag = [] {
    auto* map = new std::unordered_map<std::string, std::string>();
    for (const TagInterface& entry : kTagInterfaces) {
      for (const char* tag : entry.tags) map->emplace(tag, entry.interface);
    }
    return map;
  }();
  return *by_tag;
}

// Sets the name on the prototype, so Object.prototype.toString gives [object HTMLDivElement] for a
// div. Each class needs its own, or it would show the name of its parent.
void SetToStringTag(v8::Isolate* isolate, v8::Local<v8::FunctionTemplate> function, const std::string& name) {
  function->PrototypeTemplate()->Set(v8::Symbol::GetToStringTag(isolate), ScriptText(isolate, name),
                                     static_cast<v8::PropertyAttribute>(v8::ReadOnly | v8::DontEnum));
}

// Constructor callback of the classes script may not create, and also where ConstructNode and
// ConstructImage send a call made without new. The class name in the message is the callback data,
// so a template using any of the three must be made with its name as data.
void IllegalConstructor(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  if (!info.IsConstructCall()) {
    isolate->ThrowException(v8::Exception::TypeError(ScriptText(
        isolate, "Failed to construct '" + Utf8Of(isolate, info.Data()) +
                     "': Please use the 'new' operator, this DOM object constructor cannot be called as a function.")));
    return;
  }
  isolate->ThrowException(v8::Exception::TypeError(
      ScriptText(isolate, "Failed to construct '" + Utf8Of(isolate, info.Data()) + "': Illegal constructor")));
}

// Text, Comment and DocumentFragment: a new node of the calling window's document.
template <dom::NodeType kType>
void ConstructNode(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  if (!info.IsConstructCall()) return IllegalConstructor(info);
  int world = 0;
  Frame* frame = CallingFrame(info, &world);
  if (!frame) return;
  // A missing or undefined argument gives empty text, so new Text() and new Text(undefined) agree.
  // A fragment ignores the value.
  const std::string data = info.Length() > 0 && !info[0]->IsUndefined() ? Utf8Of(isolate, info[0]) : "";
  dom::Document& document = frame->document();
  dom::Node* node = kType == dom::NodeType::kText      ? &document.CreateText(data)
                    : kType == dom::NodeType::kComment ? &document.CreateComment(data)
                                                       : &document.CreateDocumentFragment();
  // An object returned from a construct call replaces the instance V8 made for it, so script
  // receives the node's own wrapper and not that blank object.
  info.GetReturnValue().Set(WrapperOrNull(*frame, world, node));
}

// new Image(width, height): an img element with those attributes.
void ConstructImage(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  if (!info.IsConstructCall()) return IllegalConstructor(info);
  int world = 0;
  Frame* frame = CallingFrame(info, &world);
  if (!frame) return;
  dom::Node& image = frame->document().CreateElement("img");
  const char* sizes[] = {"width", "height"};
  for (int i = 0; i < 2 && i < info.Length(); ++i) {
    // An undefined size leaves its attribute off: new Image(undefined, 50) sets only height.
    if (info[i]->IsUndefined()) continue;
    // The conversion drops fractions and wraps around: 320.7 is stored as "320" and -1 as
    // "4294967295".
    const uint32_t value = info[i]->Uint32Value(isolate->GetCurrentContext()).FromMaybe(0);
    image.SetAttribute(sizes[i], std::to_string(value));
  }
  info.GetReturnValue().Set(WrapperOrNull(*frame, world, &image));
}

// `form.name`: the form's control of that id or name, where no member of that name is.
void FormNamedGet(v8::Local<v8::Name> property, const v8::PropertyCallbackInfo<v8::Value>& info) {
  v8::Isolate* isolate = info.GetIsolate();
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  FrameScriptContexts* contexts = FrameScriptContexts::FromContext(context);
  // The holder is the object that carries the interceptor, so it is the form even when the lookup
  // began at an object inheriting from it.
  dom::Node* form = NodeOfValue(context, info.Holder());
  if (!contexts || !form || !form->IsHtmlElement("form")) return;
  dom::Node* control = NamedItemOf(FormControlsOf(*form), Utf8Of(isolate, property));
  // With no return value set, V8 carries on as if there were no interceptor, and the property
  // reads as undefined.
  if (control) {
    info.GetReturnValue().Set(WrapperOrNull(*contexts->frame(), FrameScriptContexts::WorldIdOf(context), control));
  }
}

}  // namespace

// Appends to both vectors, so it may run only while they are empty. Everything a class needs is
// put on its template here, because V8 does not let a template change once a function or instance
// has been made from it.
void DomInterfaces::Build(v8::Isolate* isolate) {
  std::unordered_map<std::string, size_t> index_of;
  // Makes one class template and records it at the next index. The parent must have been added
  // before, as at() fails on an unknown name.
  auto add = [&](const std::string& name, const std::string& parent, v8::FunctionCallback construct) {
    v8::Local<v8::FunctionTemplate> function =
        v8::FunctionTemplate::New(isolate, construct ? construct : &IllegalConstructor, ScriptText(isolate, name));
    function->SetClassName(ScriptText(isolate, name));
    SetToStringTag(isolate, function, name);
    // NewWrapper makes its objects from these instance templates, so this is what gives a wrapper
    // its fields.
    function->InstanceTemplate()->SetInternalFieldCount(kWrapperFieldCount);
    if (!parent.empty()) function->Inherit(interfaces_[index_of.at(parent)].function.Get(isolate));
    // Taken before the push, so it is the index the entry is about to get: 0 for Node, 1 for
    // CharacterData.
    index_of[name] = interfaces_.size();
    interfaces_.push_back({name, v8::Global<v8::FunctionTemplate>(isolate, function)});
    return function;
  };
  for (const InterfaceEntry& entry : kNodeInterfaces) {
    v8::FunctionCallback construct = nullptr;
    const std::string name = entry.name;
    if (name == "Text") construct = &ConstructNode<dom::NodeType::kText>;
    if (name == "Comment") construct = &ConstructNode<dom::NodeType::kComment>;
    if (name == "DocumentFragment") construct = &ConstructNode<dom::NodeType::kDocumentFragment>;
    v8::Local<v8::FunctionTemplate> function = add(name, entry.parent ? entry.parent : "", construct);
    // Installed on this one prototype; the other node classes reach the members through Inherit,
    // as HTMLDocument reaches those of Document.
    if (name == "Node") InstallElementMembers(isolate, function->PrototypeTemplate());
    if (name == "Document") InstallDocumentNodeMembers(isolate, function->PrototypeTemplate());
  }
  for (const TagInterface& entry : kTagInterfaces) {
    const std::string name = entry.interface;
    // Skips only the last row, HTMLElement, which the node table has already made. A second
    // template of that name would be a different class from the one the HTML elements inherit
    // from.
    if (index_of.count(name)) continue;
    v8::Local<v8::FunctionTemplate> function = add(
        name, name == "HTMLAudioElement" || name == "HTMLVideoElement" ? "HTMLMediaElement" : "HTMLElement", nullptr);
    if (name == "HTMLFormElement") {
      // Only a getter is given, so writes, deletes and enumeration work as on an ordinary object.
      // Non-masking means it is asked after the form and its prototype chain have no such name, so
      // a control's name cannot hide a member; symbols do not reach it.
      function->InstanceTemplate()->SetHandler(v8::NamedPropertyHandlerConfiguration(
          &FormNamedGet, nullptr, nullptr, nullptr, nullptr, v8::Local<v8::Value>(),
          static_cast<v8::PropertyHandlerFlags>(static_cast<int>(v8::PropertyHandlerFlags::kOnlyInterceptStrings) |
                                                static_cast<int>(v8::PropertyHandlerFlags::kNonMasking))));
    }
  }
  // Image's prototype is HTMLImageElement's (Install sets it); the template only makes the constructor.
  v8::Local<v8::FunctionTemplate> image =
      v8::FunctionTemplate::New(isolate, &ConstructImage, ScriptText(isolate, "Image"));
  image->SetClassName(ScriptText(isolate, "Image"));
  // Added without add(), so it has no parent, string tag or wrapper fields. It must come after
  // HTMLImageElement, whose function Install needs to have by the time it reaches this entry.
  interfaces_.push_back({"Image", v8::Global<v8::FunctionTemplate>(isolate, image)});

  v8::Local<v8::FunctionTemplate> node = interfaces_[kNode].function.Get(isolate);
  // Has to follow the order of the Extra enumerators, because Install and NewExtra convert between
  // the two by position: kNodeList is 0 and kAttr is 3.
  for (Extra extra : {Extra::kNodeList, Extra::kHtmlCollection, Extra::kNamedNodeMap, Extra::kAttr}) {
    const char* name = extra == Extra::kNodeList         ? "NodeList"
                       : extra == Extra::kHtmlCollection ? "HTMLCollection"
                       : extra == Extra::kNamedNodeMap   ? "NamedNodeMap"
                                                         : "Attr";
    v8::Local<v8::FunctionTemplate> function =
        v8::FunctionTemplate::New(isolate, &IllegalConstructor, ScriptText(isolate, name));
    function->SetClassName(ScriptText(isolate, name));
    SetToStringTag(isolate, function, name);
    // Makes an attribute pass instanceof Node and inherit Node's members.
    if (extra == Extra::kAttr) function->Inherit(node);
    DefineCollectionInterface(isolate, extra, function);
    extras_.emplace_back(isolate, function);
  }
}

size_t DomInterfaces::InterfaceOf(const dom::Node& node) const {
  switch (node.type()) {
    case dom::NodeType::kText:
      return kText;
    case dom::NodeType::kComment:
      return kComment;
    case dom::NodeType::kDocumentType:
      return kDocumentType;
    case dom::NodeType::kDocumentFragment:
      return kDocumentFragment;
    case dom::NodeType::kDocument:
      // The plain Document class is not picked for a node; it serves as the parent of this one.
      return kHtmlDocument;
    case dom::NodeType::kElement:
      break;
  }
  // Asked before the tag because namespaces share names: an SVG a or title would otherwise become
  // an HTMLAnchorElement or HTMLTitleElement.
  if (node.element_namespace() == dom::ElementNamespace::kSvg) return kSvgElement;
  if (node.element_namespace() == dom::ElementNamespace::kMathMl) return kMathMlElement;
  const auto& by_tag = InterfaceByTag();
  auto it = by_tag.find(node.local_name());
  // For example, my-card gives HTMLElement and blarg gives HTMLUnknownElement.
  if (it == by_tag.end()) {
    // A custom element's name has a hyphen; any other unknown name is HTMLUnknownElement.
    return node.local_name().find('-') != std::string::npos ? kHtmlElement : kHtmlUnknownElement;
  }
  for (size_t i = 0; i < interfaces_.size(); ++i) {
    if (interfaces_[i].name == it->second) return i;
  }
  // The names in the map come from the table Build registers, so once built the loop above finds
  // its class.
  return kHtmlElement;
}

// Run it after InstallEventTarget, or node wrappers do not inherit addEventListener, and before
// InstallEventHandlerProperties, which looks for these classes on the global. The context must be
// the current one, because Array::New below takes its prototype from there.
void DomInterfaces::Install(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  if (interfaces_.empty()) Build(isolate);
  v8::Local<v8::Object> global = context->Global();
  auto expose = [&](const std::string& name, v8::Local<v8::Function> function) {
    // DontEnum keeps the classes out of a for-in over the window. Check ends the process if the
    // definition fails.
    global->DefineOwnProperty(context, ScriptText(isolate, name), function, v8::DontEnum).Check();
  };
  auto prototype_of = [&](v8::Local<v8::Function> function) {
    return function->Get(context, ScriptText(isolate, "prototype")).ToLocalChecked().As<v8::Object>();
  };
  v8::Local<v8::Function> image_element;
  for (const Interface& entry : interfaces_) {
    // V8 keeps one function per template and context, so this, the lookup of Node below and
    // DocumentPrototype all get the same object.
    v8::Local<v8::Function> function = entry.function.Get(isolate)->GetFunction(context).ToLocalChecked();
    if (entry.name == "HTMLImageElement") image_element = function;
    if (entry.name == "Image") {
      // With one shared prototype, an img element passes instanceof for both Image and
      // HTMLImageElement.
      function->Set(context, ScriptText(isolate, "prototype"), prototype_of(image_element)).Check();
    }
    expose(entry.name, function);
  }
  // Node continues with the context's EventTarget.
  v8::Local<v8::Value> event_target;
  if (global->Get(context, ScriptText(isolate, "EventTarget")).ToLocal(&event_target) && event_target->IsFunction()) {
    v8::Local<v8::Function> node = interfaces_[kNode].function.Get(isolate)->GetFunction(context).ToLocalChecked();
    // Two links are needed: instances find the listener methods through the prototype, and the
    // constructor itself inherits from EventTarget, as a class declared with extends does.
    prototype_of(node)->SetPrototype(context, prototype_of(event_target.As<v8::Function>())).Check();
    node->SetPrototype(context, event_target).Check();
  }
  // The collections iterate as arrays do, with Array.prototype's own functions, as in a browser.
  v8::Local<v8::Object> array_prototype = v8::Array::New(isolate)->GetPrototype().As<v8::Object>();
  // Read from a new array's prototype and not through the global's Array, which script may have
  // replaced. The functions taken need only a length and indexed items, so they work on objects
  // that are not arrays.
  auto array_member = [&](v8::Local<v8::Value> key) { return array_prototype->Get(context, key).ToLocalChecked(); };
  for (size_t i = 0; i < extras_.size(); ++i) {
    v8::Local<v8::Function> function = extras_[i].Get(isolate)->GetFunction(context).ToLocalChecked();
    const auto extra = static_cast<Extra>(i);
    v8::Local<v8::Object> prototype = prototype_of(function);
    if (extra != Extra::kAttr) {
      v8::Local<v8::Symbol> iterator = v8::Symbol::GetIterator(isolate);
      prototype->DefineOwnProperty(context, iterator, array_member(ScriptText(isolate, "values")), v8::DontEnum)
          .Check();
    }
    // HTMLCollection and NamedNodeMap can be iterated but get none of these named methods.
    if (extra == Extra::kNodeList) {
      for (const char* name : {"forEach", "entries", "keys", "values"}) {
        prototype->Set(context, ScriptText(isolate, name), array_member(ScriptText(isolate, name))).Check();
      }
    }
    expose(extra == Extra::kNodeList         ? "NodeList"
           : extra == Extra::kHtmlCollection ? "HTMLCollection"
           : extra == Extra::kNamedNodeMap   ? "NamedNodeMap"
                                             : "Attr",
           function);
  }
}

v8::MaybeLocal<v8::Object> DomInterfaces::NewWrapper(v8::Local<v8::Context> context, const dom::Node& node) {
  v8::Isolate* isolate = context->GetIsolate();
  if (interfaces_.empty()) Build(isolate);
  // Going through the instance template does not run the constructor callback, which would throw
  // for a class such as HTMLDivElement. The wrapper's internal fields are not filled in here.
  return interfaces_[InterfaceOf(node)].function.Get(isolate)->InstanceTemplate()->NewInstance(context);
}

v8::MaybeLocal<v8::Object> DomInterfaces::NewExtra(v8::Local<v8::Context> context, Extra extra) {
  v8::Isolate* isolate = context->GetIsolate();
  if (interfaces_.empty()) Build(isolate);
  return extras_[static_cast<size_t>(extra)].Get(isolate)->InstanceTemplate()->NewInstance(context);
}

v8::MaybeLocal<v8::Object> DomInterfaces::DocumentPrototype(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  if (interfaces_.empty()) Build(isolate);
  v8::Local<v8::Function> function;
  // This is the function Install exposes, so an object given its prototype passes instanceof
  // HTMLDocument in the same context.
  if (!interfaces_[kHtmlDocument].function.Get(isolate)->GetFunction(context).ToLocal(&function)) return {};
  v8::Local<v8::Value> prototype;
  if (!function->Get(context, ScriptText(isolate, "prototype")).ToLocal(&prototype) || !prototype->IsObject())
    return {};
  return prototype.As<v8::Object>();
}

// Both vectors go together: an empty interfaces_ is what starts Build, and extras left behind
// would keep their low indices, so NewExtra would go on using them. The handles must be released
// while the isolate is alive. Wrappers made earlier are not instances of classes built afterwards.
void DomInterfaces::Reset() {
  interfaces_.clear();
  extras_.clear();
}

}  // namespace web
