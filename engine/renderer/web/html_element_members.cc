/*
 * Gives page scripts their element and document members by running one embedded script that
 * defines them on the interface prototypes, helped by a small object of native callbacks. Plain
 * attribute members stay within the script, while form ownership, validity, submission, clicks,
 * focus and the running script go through the callbacks. A callback takes its elements from the
 * arguments, gives up without throwing when something it needs is missing, and hands the real work
 * to the frame, DOM or form code. Installation works on one context and a failure in it stops the
 * process, so whatever the script touches while installing must already exist.
 */
#include "engine/renderer/web/html_element_members.h"

#include "engine/base/logging.h"
#include "engine/renderer/dom/document.h"
#include "engine/renderer/web/form_controls.h"
#include "engine/renderer/web/form_input.h"
#include "engine/renderer/web/frame.h"
#include "engine/renderer/web/node_collections.h"
#include "engine/renderer/web/script_calls.h"
#include "engine/renderer/web/script_text.h"
#include "engine/renderer/web/user_input_events.h"

namespace web {
namespace {

using Info = v8::FunctionCallbackInfo<v8::Value>;

// Evaluates to a function of the global object and the native callbacks. Its body looks up the
// interfaces when it is called, but reads `document` only when a member is used. Collections are
// kept per owner in a WeakMap, so form.elements === form.elements holds. An entry like
// 'htmlFor:for' pairs member and attribute; without a colon one name serves both. innerText
// gathers texts and numbers of required line breaks, then joins them: a div "a" followed by a p
// "b" gives 1, a, 1, 2, b, 2; the middle run becomes two breaks and the outer numbers vanish.
constexpr char kHtmlElementMembers[] = R"js(
(function (global, native) {
  'use strict';
  const define = (owner, name, value) =>
    Object.defineProperty(owner, name, { value, writable: true, configurable: true, enumerable: true });
  const accessor = (owner, name, get, set) =>
    Object.defineProperty(owner, name, { get, set, configurable: true, enumerable: true });
  const proto = (name) => global[name].prototype;
  const documentUrl = () => global.document.URL;
  const resolve = (value) => {
    try {
      return new URL(value, documentUrl()).href;
    } catch (error) {
      return value;
    }
  };

  // What a getter made once and hands out again (a live collection).
  const kept = new WeakMap();
  const keep = (owner, key, make) => {
    let own = kept.get(owner);
    if (!own) kept.set(owner, own = {});
    return own[key] || (own[key] = make());
  };

  // URL attributes read resolved; one that does not resolve reads as it is written, an absent one as ''.
  const kUrlAttributes = [
    ['HTMLAnchorElement', 'href', 'href'], ['HTMLAreaElement', 'href', 'href'], ['HTMLLinkElement', 'href', 'href'],
    ['HTMLImageElement', 'src', 'src'], ['HTMLScriptElement', 'src', 'src'], ['HTMLIFrameElement', 'src', 'src'],
    ['HTMLEmbedElement', 'src', 'src'], ['HTMLSourceElement', 'src', 'src'], ['HTMLTrackElement', 'src', 'src'],
    ['HTMLMediaElement', 'src', 'src'], ['HTMLInputElement', 'src', 'src'], ['HTMLObjectElement', 'data', 'data'],
  ];
  for (const [interfaceName, member, attribute] of kUrlAttributes) {
    accessor(proto(interfaceName), member, function () {
      const value = this.getAttribute(attribute);
      return value === null ? '' : resolve(value);
    }, function (value) { this.setAttribute(attribute, String(value)); });
  }
  // A form without an action is sent to its document's URL.
  accessor(proto('HTMLFormElement'), 'action', function () {
    const value = this.getAttribute('action');
    return value === null || value === '' ? documentUrl() : resolve(value);
  }, function (value) { this.setAttribute('action', String(value)); });

  // The URL parts of links: read from the resolved href (empty when it does not parse), set through it.
  const urlOf = (link) => {
    const value = link.getAttribute('href');
    if (value === null) return null;
    try {
      return new URL(value, documentUrl());
    } catch (error) {
      return null;
    }
  };
  for (const interfaceName of ['HTMLAnchorElement', 'HTMLAreaElement']) {
    const owner = proto(interfaceName);
    for (const part of ['protocol', 'username', 'password', 'host', 'hostname', 'port', 'pathname', 'search', 'hash']) {
      accessor(owner, part, function () {
        const url = urlOf(this);
        return url ? url[part] : part === 'protocol' ? ':' : '';
      }, function (value) {
        const url = urlOf(this);
        if (!url) return;
        url[part] = value;
        this.setAttribute('href', url.href);
      });
    }
    accessor(owner, 'origin', function () {
      const url = urlOf(this);
      return url ? url.origin : '';
    });
    define(owner, 'toString', function toString() { return this.href; });
  }

  // Attributes that read as texts.
  const kTextAttributes = {
    HTMLAnchorElement: ['target', 'download', 'rel', 'hreflang', 'type'],
    HTMLFormElement: ['name', 'target'],
    HTMLInputElement: ['name', 'placeholder', 'alt', 'autocomplete', 'min', 'max', 'step', 'pattern'],
    HTMLButtonElement: ['name'], HTMLSelectElement: ['name'], HTMLTextAreaElement: ['name', 'placeholder'],
    HTMLImageElement: ['alt'], HTMLLinkElement: ['rel', 'type', 'media'], HTMLScriptElement: ['type'],
    HTMLIFrameElement: ['name'], HTMLLabelElement: ['htmlFor:for'], HTMLFieldSetElement: ['name'],
    HTMLOutputElement: ['name'], HTMLObjectElement: ['name', 'type'],
  };
  for (const [interfaceName, members] of Object.entries(kTextAttributes)) {
    for (const entry of members) {
      const [member, attribute = entry] = entry.split(':');
      if (Object.prototype.hasOwnProperty.call(proto(interfaceName), member)) continue;
      accessor(proto(interfaceName), member, function () {
        const value = this.getAttribute(attribute);
        return value === null ? '' : value;
      }, function (value) { this.setAttribute(attribute, String(value)); });
    }
  }
  // Enumerated attributes: a form's method, an input's and a button's type, as the keywords they may be.
  const keyword = (owner, member, allowed, fallback) => accessor(owner, member, function () {
    const value = (this.getAttribute(member) || '').toLowerCase();
    return allowed.includes(value) ? value : fallback;
  }, function (value) { this.setAttribute(member, String(value)); });
  keyword(proto('HTMLFormElement'), 'method', ['get', 'post', 'dialog'], 'get');
  keyword(proto('HTMLButtonElement'), 'type', ['submit', 'reset', 'button'], 'submit');
  keyword(proto('HTMLInputElement'), 'type', [
    'hidden', 'text', 'search', 'tel', 'url', 'email', 'password', 'date', 'month', 'week', 'time', 'datetime-local',
    'number', 'range', 'color', 'checkbox', 'radio', 'file', 'submit', 'image', 'reset', 'button',
  ], 'text');
  for (const interfaceName of ['HTMLInputElement', 'HTMLButtonElement', 'HTMLSelectElement', 'HTMLTextAreaElement',
                               'HTMLFieldSetElement', 'HTMLOptionElement', 'HTMLFormElement']) {
    const flags = interfaceName === 'HTMLFormElement' ? ['noValidate:novalidate'] : ['disabled', 'required'];
    for (const entry of flags) {
      const [member, attribute = entry] = entry.split(':');
      if (interfaceName !== 'HTMLFormElement' && member === 'required' &&
          !['HTMLInputElement', 'HTMLSelectElement', 'HTMLTextAreaElement'].includes(interfaceName)) continue;
      accessor(proto(interfaceName), member, function () { return this.hasAttribute(attribute); },
               function (value) { this.toggleAttribute(attribute, !!value); });
    }
  }

  // A select's value is its selected option's (the first option's when none is selected); an option's is its
  // value attribute, else its text; a text area's is its text until a value is set.
  const optionsOf = (select) => Array.from(select.getElementsByTagName('option'));
  const selectedOf = (select) => {
    const options = optionsOf(select);
    return options.find((option) => option.hasAttribute('selected')) || (select.multiple ? null : options[0]) || null;
  };
  accessor(proto('HTMLOptionElement'), 'value', function () {
    const value = this.getAttribute('value');
    return value !== null ? value : this.textContent.replace(/[ \t\n\r\f]+/g, ' ').trim();
  }, function (value) { this.setAttribute('value', String(value)); });
  accessor(proto('HTMLOptionElement'), 'selected', function () { return this.hasAttribute('selected'); },
           function (value) { this.toggleAttribute('selected', !!value); });
  const selectProto = proto('HTMLSelectElement');
  accessor(selectProto, 'multiple', function () { return this.hasAttribute('multiple'); },
           function (value) { this.toggleAttribute('multiple', !!value); });
  // The document's and a select's collections by tag name, the same object every time.
  const byTag = (owner, member, tag) =>
    accessor(owner, member, function () { return keep(this, member, () => this.getElementsByTagName(tag)); });
  byTag(selectProto, 'options', 'option');
  accessor(selectProto, 'value', function () {
    const selected = selectedOf(this);
    return selected ? selected.value : '';
  }, function (value) {
    value = String(value);
    for (const option of optionsOf(this)) option.toggleAttribute('selected', option.value === value);
  });
  accessor(selectProto, 'selectedIndex', function () { return optionsOf(this).indexOf(selectedOf(this)); },
           function (index) {
             optionsOf(this).forEach((option, i) => option.toggleAttribute('selected', i === Number(index)));
           });
  accessor(proto('HTMLTextAreaElement'), 'value', function () {
    const value = this.getAttribute('value');
    return value !== null ? value : this.textContent;
  }, function (value) { this.setAttribute('value', String(value)); });

  // A form's controls, its named ones and how many; the document's forms.
  const formProto = proto('HTMLFormElement');
  accessor(formProto, 'elements', function () { return keep(this, 'elements', () => native.formElements(this)); });
  accessor(formProto, 'length', function () { return this.elements.length; });
  define(formProto, 'submit', function submit() { native.submit(this, null, false); });
  define(formProto, 'requestSubmit', function requestSubmit(submitter) {
    if (submitter !== undefined && submitter !== null) {
      if (!(submitter instanceof global.HTMLElement) || submitter.form !== this ||
          !['submit', 'image'].includes(submitter.type)) {
        throw new TypeError(
            "Failed to execute 'requestSubmit' on 'HTMLFormElement': The specified element is not a submit button.");
      }
    }
    native.submit(this, submitter || null, true);
  });
  define(formProto, 'reset', function reset() {
    this.dispatchEvent(new Event('reset', { bubbles: true, cancelable: true }));
  });
  for (const interfaceName of ['HTMLFormElement', 'HTMLInputElement', 'HTMLSelectElement', 'HTMLTextAreaElement',
                               'HTMLButtonElement']) {
    define(proto(interfaceName), 'checkValidity', function checkValidity() { return native.checkValidity(this); });
    define(proto(interfaceName), 'reportValidity', function reportValidity() { return native.checkValidity(this); });
  }
  // The form a control belongs to.
  for (const interfaceName of ['HTMLInputElement', 'HTMLSelectElement', 'HTMLTextAreaElement', 'HTMLButtonElement',
                               'HTMLFieldSetElement', 'HTMLObjectElement', 'HTMLOutputElement']) {
    accessor(proto(interfaceName), 'form', function () { return native.formOf(this); });
  }
  const documentProto = proto('Document');
  byTag(documentProto, 'forms', 'form');
  byTag(documentProto, 'images', 'img');
  byTag(documentProto, 'scripts', 'script');

  // What the user's click, focus and blur do, asked by a script.
  const elementProto = proto('HTMLElement');
  define(elementProto, 'click', function click() { native.click(this); });
  for (const owner of [elementProto, proto('SVGElement')]) {
    define(owner, 'focus', function focus() { native.focus(this, true); });
    define(owner, 'blur', function blur() { native.focus(this, false); });
  }

  // The text as rendered: blocks on lines of their own, a paragraph with an empty line around it, <br> a line
  // break, hidden elements and those that show nothing (head, script, style ...) left out, white space collapsed.
  const kBlockDisplays = new Set(['block', 'flex', 'grid', 'list-item', 'table', 'flow-root', 'table-caption']);
  const kUnrendered = new Set(['HEAD', 'SCRIPT', 'STYLE', 'TEMPLATE', 'NOSCRIPT', 'TITLE', 'META', 'LINK']);
  function innerTextOf(element) {
    const items = [];
    const walk = (node, preserve) => {
      if (node.nodeType === 3) {
        items.push(preserve ? { text: node.data } : node.data.replace(/[ \t\n\r\f]+/g, ' '));
        return;
      }
      if (node.nodeType !== 1 || kUnrendered.has(node.tagName)) return;
      const style = global.getComputedStyle(node);
      if (style.display === 'none') return;
      if (node.tagName === 'BR') return items.push('\n');
      const required = node.tagName === 'P' ? 2 : kBlockDisplays.has(style.display) ? 1 : 0;
      if (style.display === 'table-cell' && node.previousElementSibling) items.push('\t');
      if (style.display === 'table-row' && node.previousElementSibling) items.push(1);
      if (required) items.push(required);
      const keep = preserve || /^pre/.test(style.whiteSpace);
      for (let child = node.firstChild; child; child = child.nextSibling) walk(child, keep);
      if (required) items.push(required);
    };
    const style = global.getComputedStyle(element);
    if (style.display === 'none' || !element.isConnected) return element.textContent;
    for (let child = element.firstChild; child; child = child.nextSibling) walk(child, /^pre/.test(style.whiteSpace));
    // Spaces at the start and end of lines go; runs of required line breaks become the longest of them.
    let out = '';
    let pending = 0;
    for (const item of items) {
      if (typeof item === 'number') {
        pending = Math.max(pending, item);
        continue;
      }
      const preserved = typeof item === 'object';
      let text = preserved ? item.text : item;
      if (!preserved && (out === '' || out.endsWith('\n') || pending)) text = text.replace(/^ /, '');
      if (text === '') continue;
      if (pending && out !== '') out = out.replace(/ $/, '') + '\n'.repeat(pending);
      if (!preserved && out.endsWith(' ')) text = text.replace(/^ /, '');
      pending = 0;
      out += text;
    }
    return out.replace(/ $/, '');
  }
  accessor(elementProto, 'innerText', function () { return innerTextOf(this); },
           function (value) { this.textContent = value === null || value === undefined ? '' : String(value); });
  accessor(elementProto, 'outerText', function () { return innerTextOf(this); });

  // new Option(text, value, defaultSelected, selected) and new Audio(src): elements made as their tags are.
  const namedConstructor = (name, prototype, make) => {
    const made = {
      [name]: function (...args) {
        if (!new.target) {
          throw new TypeError(`Failed to construct '${name}': Please use the 'new' operator, this DOM object ` +
                              'constructor cannot be called as a function.');
        }
        return make(...args);
      },
    }[name];
    Object.defineProperty(made, 'prototype', { value: prototype, writable: false });
    Object.defineProperty(global, name, { value: made, writable: true, configurable: true, enumerable: false });
  };
  namedConstructor('Option', proto('HTMLOptionElement'), (text, value, defaultSelected = false, selected = false) => {
    const option = global.document.createElement('option');
    if (text !== undefined && String(text) !== '') option.textContent = String(text);
    if (value !== undefined) option.setAttribute('value', String(value));
    if (defaultSelected || selected) option.setAttribute('selected', '');
    return option;
  });
  namedConstructor('Audio', proto('HTMLAudioElement'), (src) => {
    const audio = global.document.createElement('audio');
    audio.setAttribute('preload', 'auto');
    if (src !== undefined) audio.setAttribute('src', String(src));
    return audio;
  });

  // The document's own members.
  accessor(documentProto, 'currentScript', function () { return native.currentScript(); });
  for (const name of ['characterSet', 'charset', 'inputEncoding']) accessor(documentProto, name, () => 'UTF-8');
  accessor(documentProto, 'contentType', () => 'text/html');
  accessor(documentProto, 'doctype', function () {
    for (let child = this.firstChild; child; child = child.nextSibling) if (child.nodeType === 10) return child;
    return null;
  });
  const doctypeProto = proto('DocumentType');
  accessor(doctypeProto, 'name', function () { return this.nodeName; });
  for (const member of ['publicId', 'systemId']) accessor(doctypeProto, member, () => '');
  accessor(documentProto, 'compatMode', function () { return this.doctype ? 'CSS1Compat' : 'BackCompat'; });
  accessor(documentProto, 'referrer', () => '');
  accessor(documentProto, 'baseURI', () => documentUrl());
  accessor(documentProto, 'lastModified', () => {
    const now = new Date();
    const two = (n) => String(n).padStart(2, '0');
    return `${two(now.getMonth() + 1)}/${two(now.getDate())}/${now.getFullYear()} ` +
           `${two(now.getHours())}:${two(now.getMinutes())}:${two(now.getSeconds())}`;
  });
  define(documentProto, 'importNode', function importNode(node, deep = false) {
    if (!(node instanceof global.Node)) {
      throw new TypeError("Failed to execute 'importNode' on 'Document': parameter 1 is not of type 'Node'.");
    }
    if (node.nodeType === 9) {
      throw new DOMException("Failed to execute 'importNode' on 'Document': The node provided is a document, " +
                             'which may not be imported.', 'NotSupportedError');
    }
    return node.cloneNode(!!deep);
  });
  define(documentProto, 'adoptNode', function adoptNode(node) {
    if (!(node instanceof global.Node)) {
      throw new TypeError("Failed to execute 'adoptNode' on 'Document': parameter 1 is not of type 'Node'.");
    }
    if (node.nodeType === 9) {
      throw new DOMException("Failed to execute 'adoptNode' on 'Document': The node provided is a document, " +
                             'which may not be adopted.', 'NotSupportedError');
    }
    if (node.parentNode) node.parentNode.removeChild(node);
    return node;
  });
  // The legacy names of the event classes, each made as its class with an empty type for initEvent.
  const kEventInterfaces = {
    event: 'Event', events: 'Event', htmlevents: 'Event', customevent: 'CustomEvent', uievent: 'UIEvent',
    uievents: 'UIEvent', mouseevent: 'MouseEvent', mouseevents: 'MouseEvent', keyboardevent: 'KeyboardEvent',
    focusevent: 'FocusEvent', wheelevent: 'WheelEvent', inputevent: 'InputEvent', pointerevent: 'PointerEvent',
    progressevent: 'ProgressEvent', messageevent: 'MessageEvent', beforeunloadevent: 'BeforeUnloadEvent',
  };
  define(documentProto, 'createEvent', function createEvent(type) {
    if (arguments.length < 1) {
      throw new TypeError("Failed to execute 'createEvent' on 'Document': 1 argument required, but only 0 present.");
    }
    const name = kEventInterfaces[String(type).toLowerCase()];
    if (!name || typeof global[name] !== 'function') {
      throw new DOMException(
          `Failed to execute 'createEvent' on 'Document': The provided event type ('${type}') is invalid.`,
          'NotSupportedError');
    }
    return new global[name]('');
  });
})
)js";

// Reads argument `index` as an element. A missing argument and a node that is not an element, such
// as a text node, both give null, so callers need one test before they use the result. The members
// pass `this` on unchecked, which makes that test the guard against a method called on a foreign
// object.
dom::Node* ElementArgument(const Info& info, int index) {
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  dom::Node* node = info.Length() > index ? NodeOfValue(context, info[index]) : nullptr;
  return node && node->IsElement() ? node : nullptr;
}

void FormElements(const Info& info) {
  v8::Local<v8::Context> context = info.GetIsolate()->GetCurrentContext();
  v8::Local<v8::Object> collection;
  // The element test comes first because the cast to Object on the next line does no conversion:
  // it relies on the value being a node's wrapper. The collection is built on the wrapper, not on
  // the dom::Node.
  if (ElementArgument(info, 0) &&
      NewLiveCollection(context, info[0].As<v8::Object>(), CollectionKind::kFormControls, "").ToLocal(&collection)) {
    // When nothing was made the return value stays undefined. The script's `keep` stores the
    // result but tests it for truth on the next read, so an undefined one is asked for again,
    // while a collection is made once per form and handed out from then on.
    info.GetReturnValue().Set(collection);
  }
}

// The form of a listed element: the one its form attribute names, else its nearest form ancestor.
void FormOfControl(const Info& info) {
  // CallingFrame fills in `world` beside the frame it returns. Here and in CurrentScript it is
  // needed to pick the wrapper to return; the other callbacks that ask for it return no node and
  // leave it unread.
  int world = 0;
  Frame* frame = CallingFrame(info, &world);
  dom::Node* control = ElementArgument(info, 0);
  // Null and not undefined, so that control.form reads the same without a frame as it does for a
  // control outside a form.
  if (!frame || !control) return info.GetReturnValue().SetNull();
  dom::Node* form = nullptr;
  // The presence of the attribute decides, not whether it leads to a form: once it is there, the
  // ancestors are not consulted. An input inside form A whose form attribute names a div, or an id
  // nobody has, belongs to no form and reads null, not A.
  if (const std::string* owner = control->GetAttribute("form")) {
    // The id is looked up in the control's own document and only while the control is connected; a
    // detached control with a form attribute therefore has no form, even if the id exists in the
    // document.
    dom::Node* named = control->IsConnected() ? control->document().GetElementById(*owner) : nullptr;
    form = named && named->IsHtmlElement("form") ? named : nullptr;
  } else {
    // The body is empty because the header does the walk: it starts at the parent, so the control
    // itself is not considered, and stops at the first form or past the root with `form` null.
    // This branch works for detached trees too, as it needs no document lookup.
    for (form = control->parent(); form && !form->IsHtmlElement("form"); form = form->parent()) {
    }
  }
  // requestSubmit compares submitter.form with `this` by identity, so this has to be the very
  // wrapper the script holds for the form in its world; a fresh object for the same node would
  // make every submitter fail that test.
  info.GetReturnValue().Set(WrapperOrNull(*frame, world, form));
}

// element.click(): a click event that is not the user's, with the element's default action.
void Click(const Info& info) {
  // Backs element.click(). A disabled element is left alone before any event is built, so its
  // listeners hear nothing and no default action runs; without a frame or an element the call
  // likewise does nothing and reports nothing to the script.
  int world = 0;
  Frame* frame = CallingFrame(info, &world);
  dom::Node* element = ElementArgument(info, 0);
  if (!frame || !element || IsDisabled(*element)) return;
  UserEvent click;
  // Must be set before the activation runs, since this is what tells a scripted click apart from
  // one the user made.
  click.trusted = false;
  // Kept as the last statement: click listeners are page script and may remove the element or its
  // frame, and nothing here reads either one after the call.
  RunClickActivation(*frame, *element, &click);
}

// Elements a script may focus: enabled form controls, links with an href, frames, elements with a tab index
// or editable content.
bool IsFocusable(const dom::Node& element) {
  // Tested before everything else, so that an element outside the document cannot take the focus
  // whatever its attributes say.
  if (!element.IsConnected()) return false;
  // GetAttribute returns a pointer, and this asks whether the attribute exists, not what it holds:
  // a div with tabindex "-1" can be focused by a script although its number is negative.
  if (element.GetAttribute("tabindex") || element.GetAttribute("contenteditable")) return true;
  // Controls are settled here by their disabled state alone and do not reach the lines below.
  // Buttons are named beside IsFormControl so that they get the same rule whatever that function
  // answers for them.
  if (IsFormControl(element) || element.IsHtmlElement("button")) return !IsDisabled(element);
  // Without an href an anchor or area is plain text to the focus code and needs a tabindex to be
  // focusable; an empty href still counts, as the pointer is then not null.
  if (element.IsHtmlElement("a") || element.IsHtmlElement("area")) return element.GetAttribute("href") != nullptr;
  return element.IsHtmlElement("iframe") || element.IsHtmlElement("summary");
}

// focus (`info[1]` true) and blur: blur takes the focus away only from the focused element.
void Focus(const Info& info) {
  int world = 0;
  Frame* frame = CallingFrame(info, &world);
  dom::Node* element = ElementArgument(info, 0);
  // An element can belong to another document than the calling frame's, for instance when a script
  // holds a node of a different frame. The frame keeps one focused element, so such a node is
  // ignored and does not become the focus of a frame it is not shown in.
  if (!frame || !element || &element->document() != &frame->document()) return;
  // The script passes the literals true and false, and IsTrue accepts only the boolean true
  // without converting; any other value would take the blur path.
  if (info[1]->IsTrue()) {
    // The test is nested instead of joined to the condition above: focusing an element that cannot
    // take the focus must end here, and not fall through to the blur branch and clear the focus of
    // the frame.
    if (IsFocusable(*element)) FocusElement(*frame, element);
  } else if (frame->focused_element() == element) {
    FocusElement(*frame, nullptr);
  }
}

// Serves both ways of submitting. submit() passes null and false; requestSubmit() passes its
// submitter, or null, and true, so the third argument tells the form code which of the two was
// called. Whether the submitter is a submit button of this form is settled in the script, which
// throws a TypeError before it gets here; a new caller of this callback has to make that check
// itself.
void Submit(const Info& info) {
  int world = 0;
  Frame* frame = CallingFrame(info, &world);
  dom::Node* form = ElementArgument(info, 0);
  // The tag is checked because the script passes on whatever `this` was:
  // HTMLFormElement.prototype.submit.call(div) arrives here with a div, and SubmitFormFromScript
  // expects a form.
  if (!frame || !form || !form->IsHtmlElement("form")) return;
  SubmitFormFromScript(*frame, *form, ElementArgument(info, 1), info[2]->IsTrue());
}

// Answers checkValidity() and reportValidity() alike, as the script binds both names to this
// callback. The early return leaves the result undefined, which a page's `if` reads as false, the
// same as an invalid form.
void CheckValidity(const Info& info) {
  int world = 0;
  Frame* frame = CallingFrame(info, &world);
  dom::Node* element = ElementArgument(info, 0);
  if (!frame || !element) return;
  // One callback is shared by the form and the control prototypes, so the tag chooses: a form is
  // checked as a whole, anything else as a single control.
  info.GetReturnValue().Set(element->IsHtmlElement("form") ? CheckFormValidity(*frame, *element)
                                                           : CheckControlValidity(*frame, *element));
}

// Backs document.currentScript. The frame's value is read anew on every call, since the running
// script changes from one read to the next; that is why the script does not cache it with `keep`
// as it does the collections.
void CurrentScript(const Info& info) {
  int world = 0;
  Frame* frame = CallingFrame(info, &world);
  if (!frame) return info.GetReturnValue().SetNull();
  // The script node goes out as its wrapper in the caller's world, as in FormOfControl, so a page
  // can compare it with an element it already holds.
  info.GetReturnValue().Set(WrapperOrNull(*frame, world, frame->current_script()));
}

}  // namespace

// Needs an open handle scope and `context` entered, because Object::New creates in the current
// context. The steps build on each other: callbacks first, then the script that yields the
// installer, then the call that defines the members. Each result is unwrapped with ToLocalChecked,
// so a syntax error or an exception ends the process at once instead of leaving a page with half
// of its members. An interface the script names but the global object lacks is such an exception,
// as reading its `prototype` throws.
void InstallHtmlElementMembers(v8::Local<v8::Context> context) {
  v8::Isolate* isolate = context->GetIsolate();
  v8::Local<v8::Object> native = v8::Object::New(isolate);
  // These names are the contract with the embedded script, which calls them as native.formElements
  // and so on. A misspelt or dropped entry does not show during installation: it surfaces as a
  // TypeError when a page first uses the member. There is no entry for blur, which goes through
  // "focus" with false.
  const struct {
    const char* name;
    v8::FunctionCallback callback;
  } members[] = {{"formElements", &FormElements},
                 {"formOf", &FormOfControl},
                 {"click", &Click},
                 {"focus", &Focus},
                 {"submit", &Submit},
                 {"checkValidity", &CheckValidity},
                 {"currentScript", &CurrentScript}};
  for (const auto& member : members) {
    // The object is handed to the installer and not stored on the global object, so pages reach
    // these callbacks through the members built on them and not by a name of their own.
    native->Set(context, ScriptText(isolate, member.name), v8::Function::New(context, member.callback).ToLocalChecked())
        .Check();
  }
  v8::Local<v8::Script> script =
      v8::Script::Compile(context, ScriptText(isolate, kHtmlElementMembers)).ToLocalChecked();
  // Running the script only evaluates the parenthesised function and returns it; no prototype has
  // been touched yet.
  v8::Local<v8::Value> install = script->Run(context).ToLocalChecked();
  // Checked before the cast below, which trusts the type. Text added after the closing parenthesis
  // of the embedded script could change what it evaluates to, and this stops with a message that
  // says so.
  CHECK(install->IsFunction()) << "the HTML element members did not compile to their installer";
  // The order follows the installer's parameters, (global, native); both sides have to change
  // together, along with the count in the call.
  v8::Local<v8::Value> arguments[] = {context->Global(), native};
  // The installer returns nothing, which still arrives as the value undefined; the result is empty
  // only when it threw, and that is what ToLocalChecked catches here.
  install.As<v8::Function>()->Call(context, v8::Undefined(isolate), 2, arguments).ToLocalChecked();
}

}  // namespace web
