#pragma once

// The names a screen reader leaves behind on this platform: a named mutex it holds, and modules it loads into
// the processes it reads. The native window looks for them when a screen reader first asks for its content.

namespace browser {

inline constexpr char kScreenReaderMutexName[] = "ScreenReaderActive";
inline constexpr const char* kScreenReaderModuleNames[] = {
    "screenreader-hook.dll", "speech-output.dll", "braille-bridge.dll", "reader-bridge.dll", "magnifier-hook.dll"};

}  // namespace browser
