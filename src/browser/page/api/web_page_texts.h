#pragma once

// The texts of the page's errors and rejections, and the keys of the objects its members read and answer.

namespace api::page_texts {

inline constexpr char kRelativeSavePathMessage[] = "Path must be absolute";
inline constexpr char kNothingToSaveMessage[] = "The page has no document to save";
// Heap snapshots: the file cannot be opened (the path follows), no main frame, no live renderer, and the
// renderer's failure.
inline constexpr char kSnapshotFileMessage[] = "Heap snapshot file cannot be opened for writing at: ";
inline constexpr char kSnapshotNoMainFrameMessage[] =
    "The page has no main frame whose heap a snapshot can be taken of";
inline constexpr char kSnapshotNoRendererMessage[] = "The main frame has no live renderer to take a snapshot of.";
inline constexpr char kSnapshotFailedMessage[] = "No heap snapshot was written";
inline constexpr char kPortRangeNotObjectMessage[] = "Expected a port range {min, max}.";
inline constexpr char kPortRangeOutOfBoundsMessage[] = "The ports must be 1 to 65535, or both 0 to clear a range.";
inline constexpr char kPortRangeReversedMessage[] = "The port range must not start after it ends.";
inline constexpr char kPortRangeMinKey[] = "min";
inline constexpr char kPortRangeMaxKey[] = "max";
inline constexpr char kEmptyFindTextMessage[] = "Search text must be a non-empty string.";
inline constexpr char kInvalidInputEventMessage[] = "Bad input event";
inline constexpr char kDragWithoutIconMessage[] = "Dragging needs an icon image";
inline constexpr char kDragWithoutFilesMessage[] = "There is no file to drag: give file or files";
// The drag options: several files, one file, the icon.
inline constexpr char kDragFilesOption[] = "files";
inline constexpr char kDragFileOption[] = "file";
inline constexpr char kDragIconOption[] = "icon";

// Find options: search forward, match case, move to the next match of the last text.
inline constexpr char kFindForwardOption[] = "forward";
inline constexpr char kFindMatchCaseOption[] = "matchCase";
inline constexpr char kFindNextOption[] = "findNext";
// Selection adjustment: characters to move the selection's start and its end by.
inline constexpr char kSelectionStartOption[] = "start";
inline constexpr char kSelectionEndOption[] = "endOffset";

}  // namespace api::page_texts
