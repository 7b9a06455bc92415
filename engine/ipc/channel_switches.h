#pragma once

// How a child process finds its end of the channel to its parent: the descriptor number is the value of this
// switch (`--ipc-channel=3`). The launcher always puts it on kChildChannelDescriptor.

namespace ipc {

inline constexpr char kChannelSwitch[] = "ipc-channel";
inline constexpr int kChildChannelDescriptor = 3;

}  // namespace ipc
