/*
 * Declares a commit counter, a flag and a list for delaying image answers, and per-buffer reads
 * and writes of string maps. HeldImageAnswers() returns a reference, so its callers change the one
 * shared list.
 */
#pragma once

// Shared by the clipboard and its test controls.

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "engine/base/files/file_path.h"
#include "engine/base/functional/callback.h"
#include "engine/ui/clipboard/clipboard.h"

namespace ui::internal {

extern std::atomic<int> g_commit_count;
extern std::atomic<bool> g_hold_image_answers;
std::vector<base::OnceClosure>& HeldImageAnswers();

base::FilePath BufferFile(ClipboardBuffer buffer);
std::map<std::string, std::string> ReadBuffer(ClipboardBuffer buffer);
bool WriteBuffer(ClipboardBuffer buffer, const std::map<std::string, std::string>& formats);

}  // namespace ui::internal
