#pragma once

namespace runtime {

// The variable whose presence (with any value or none) makes a test build's processes offer their test
// controls: the main process registers its test-only module, a utility child serves the test service. A
// release build has neither and ignores it.
inline constexpr char kTestControlsVariable[] = "KESTRANE_TEST_CONTROLS";

}  // namespace runtime
