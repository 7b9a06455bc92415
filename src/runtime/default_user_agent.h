#pragma once

// The user agent that pages see when the application sets none.

#include <string>
#include <string_view>

namespace runtime {

// The engine's full user agent around a product text that names the application, the runtime and the engine:
//   "<name>/<version> Kestrane/<runtime version> Browser/<engine version>"
// for an application of its own name, or "Kestrane/<runtime version> Browser/<engine version>" for an
// application that kept the runtime's name. Spaces are taken out of the name first: they separate the
// product tokens.
std::string BuildDefaultUserAgent(std::string_view application_name, std::string_view application_version);

}  // namespace runtime
