#pragma once

// The application's name and version as the process knows them: what the application object set, else the
// runtime's defaults.

#include <string>

namespace runtime {

// The texts the application object's name and version setters store; empty until set, and an empty text
// makes the default apply again. Created on first use (from any thread); written and read on the main thread.
std::string& GetApplicationNameOverride();
std::string& GetApplicationVersionOverride();

// The defaults when nothing is set: the product's name and version.
std::string GetDefaultApplicationName();
std::string GetDefaultApplicationVersion();

// The override when it is not empty, else the default. The application name also names the application's
// directories (the user-data directory), so it is read during start-up too.
std::string GetApplicationName();
std::string GetApplicationVersion();

}  // namespace runtime
