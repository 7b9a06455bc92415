#pragma once

// What a document's content-security policy says about eval: the policies of its
// <meta http-equiv="Content-Security-Policy" content="..."> elements, each applied on its own (the strictest
// wins). A policy restricts eval when its script-src directive (default-src when it has none) lacks
// 'unsafe-eval'.

#include "engine/renderer/dom/document.h"

namespace web {

bool DocumentRestrictsEval(const dom::Document& document);

}  // namespace web
