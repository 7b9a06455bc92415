#pragma once

// The files a document loads besides itself, as its markup names them: the src of img and script elements,
// the href of link elements whose rel lists "stylesheet", the srcset candidates of img and source elements
// and the url() references of style elements and style attributes, in document order (each value as
// written, unresolved; empty ones and url()s of a fragment alone left out). The walk keeps no recursion.

#include <string>
#include <vector>

namespace dom {

class Document;

std::vector<std::string> DocumentResourceReferences(const Document& document);

}  // namespace dom
