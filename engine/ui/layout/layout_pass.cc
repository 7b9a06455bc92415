#include "engine/ui/layout/layout_pass.h"

#include <atomic>

#include "engine/base/logging.h"

namespace layout {

namespace {

thread_local LayoutPass* current_pass = nullptr;
// Shared by every thread, so that a tree laid out on two never mistakes one's results for the other's; from
// 1, as a box that was never laid out remembers pass 0.
std::atomic<uint32_t> last_number{0};

uint32_t NextNumber() {
  uint32_t number = ++last_number;
  return number == 0 ? ++last_number : number;
}

}  // namespace

LayoutPass::LayoutPass(TextLayoutCache* text_layouts) : number_(NextNumber()), text_layouts_(text_layouts) {
  CHECK(!current_pass);
  current_pass = this;
}

LayoutPass::~LayoutPass() { current_pass = nullptr; }

// static
LayoutPass& LayoutPass::Current() {
  CHECK(current_pass);
  return *current_pass;
}

}  // namespace layout
