#pragma once

// The utility process's client. What it does grows with the utility process's script service.

#include "engine/content/app/child_process_clients.h"

namespace utility {

class UtilityClient : public content::ContentUtilityClient {};

}  // namespace utility
