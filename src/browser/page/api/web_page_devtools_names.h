#pragma once

// The script texts of a page's developer tools: the open options, the events and the front end's function that
// learns the inspected page.

namespace api::page_devtools {

// Open options (the title key is the history entry's, kHistoryEntryTitleKey).
inline constexpr char kModeOption[] = "mode";
inline constexpr char kActivateOption[] = "activate";

inline constexpr char kDevToolsOpenedEvent[] = "devtools-opened";
inline constexpr char kDevToolsClosedEvent[] = "devtools-closed";

// Called on the front end with the inspected page's id once it is open.
inline constexpr char kSetInspectedTabIdFunction[] = "setInspectedTabId";

// The folder methods' error for an empty path.
inline constexpr char kEmptyPathMessage[] = "The path is missing.";

// The front end's answers to its folder and file requests.
inline constexpr char kFileSystemAddedFunction[] = "fileSystemAdded";
inline constexpr char kFileSystemRemovedFunction[] = "fileSystemRemoved";
inline constexpr char kFileSystemsLoadedFunction[] = "fileSystemsLoaded";
inline constexpr char kSavedUrlFunction[] = "savedURL";
inline constexpr char kCanceledSaveUrlFunction[] = "canceledSaveURL";
inline constexpr char kAppendedToUrlFunction[] = "appendedToURL";
inline constexpr char kIndexingTotalWorkFunction[] = "indexingTotalWorkCalculated";
inline constexpr char kIndexingWorkedFunction[] = "indexingWorked";
inline constexpr char kIndexingDoneFunction[] = "indexingDone";
inline constexpr char kSearchCompletedFunction[] = "searchCompleted";
// The picked colour, {r, g, b, a}.
inline constexpr char kEyeDropperPickedColorFunction[] = "eyeDropperPickedColor";
inline constexpr char kRedKey[] = "r";
inline constexpr char kGreenKey[] = "g";
inline constexpr char kBlueKey[] = "b";
inline constexpr char kAlphaKey[] = "a";

}  // namespace api::page_devtools
