#pragma once

// The HTML elements' and the document's everyday members that scripts read and call: reflected URL attributes
// (img.src, a.href, form.action ...) resolved against the document's URL, a link's URL parts, document.forms,
// form.elements and a form's named controls, click(), focus() and blur(), form validity (required controls),
// submit() and requestSubmit(), innerText, document.currentScript, createEvent, importNode and adoptNode, and
// the document's characterSet, compatMode, referrer and lastModified.
//
// Installed after the DOM's interfaces and the event support, whose prototypes it extends.

#include <v8.h>

namespace web {

void InstallHtmlElementMembers(v8::Local<v8::Context> context);

}  // namespace web
