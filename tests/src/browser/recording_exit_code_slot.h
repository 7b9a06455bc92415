#pragma once

// An exit-code slot for tests in place of the main parts': it takes every code (or, told to, refuses them
// all, as the main parts do before the main loop is set up) and records what it took.

#include <vector>

#include "src/browser/exit_code_slot.h"

namespace browser {

class RecordingExitCodeSlot : public ExitCodeSlot {
 public:
  explicit RecordingExitCodeSlot(bool takes_codes = true) : takes_codes_(takes_codes) {}
  ~RecordingExitCodeSlot() override = default;

  bool SetExitCode(int code) override {
    if (!takes_codes_) return false;
    codes_.push_back(code);
    return true;
  }
  // The last code taken, as the main parts answer.
  int GetExitCode() const override { return codes_.empty() ? 0 : codes_.back(); }

  const std::vector<int>& codes() const { return codes_; }

 private:
  const bool takes_codes_;
  std::vector<int> codes_;
};

}  // namespace browser
