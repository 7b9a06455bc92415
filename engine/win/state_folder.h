#pragma once

// Where the simulated system keeps what it keeps for the user between processes and runs (the certificate
// stores, the desktop shell's record): a folder of its own in the user's state directory. Made on demand.

#include "engine/base/files/file_path.h"

namespace win {

// <DIR_USER_STATE>/kestrane-win; empty when there is no state directory.
base::FilePath StateFolder();

}  // namespace win
