#pragma once

// The files a document loads besides itself, as its markup names them: the src of img and script elements
// and the href of link elements whose rel lists "stylesheet", in document order (each value as written,
// unresolved; empty ones left out). The walk keeps no recursion.

#include <string>
#include <vector>

namespace dom {

class Document;

std::vector<std::string> DocumentResourceReferences(const Document& document);

}  // namespace dom
