#pragma once

namespace browser {

// Where the application's exit code goes: the main parts' slot, whose code the engine's main function
// returns. The main parts hand theirs to the application object; tests hand in their own.
class ExitCodeSlot {
 public:
  // Stores `code` once the main loop is set up, and is true then; before that, false and nothing changes
  // (the caller ends the process itself).
  virtual bool SetExitCode(int code) = 0;
  // 0 while no exit code is present.
  virtual int GetExitCode() const = 0;

 protected:
  virtual ~ExitCodeSlot() = default;
};

}  // namespace browser
