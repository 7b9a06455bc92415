#include "engine/win/state_folder.h"

#include "engine/base/files/base_paths.h"

namespace win {

base::FilePath StateFolder() {
  base::FilePath state;
  // Asked each time rather than through the path service's cache: the folder follows the environment.
  if (!base::BasePathProvider(base::DIR_USER_STATE, &state)) return base::FilePath();
  return state.Append("kestrane-win");
}

}  // namespace win
