/*
 * Fixes the exact texts by which script meets a base window: member names, event names, option
 * keys and error messages, each as an inline constexpr array. Inline gives the program a single
 * object per constant, so many sources can include the header without duplicate definitions.
 * Nothing here runs or binds by itself. Script names and keys are matched character by character,
 * case included, so changing one changes the script interface even though the C++ still compiles.
 */
#pragma once

// The base window's script-visible names: its members in binding order, its events, option keys and error
// texts (docs/api.md lists them with what they do).

namespace api::window_names {

// Members, in binding order.
inline constexpr char kSetContentView[] = "setContentView";
// The text equals kCloseEvent's below. Nine texts serve as both member and event: close, focus,
// blur, show, hide, maximize, unmaximize, minimize and restore. The pairs are separate constants,
// so renaming a method leaves its event alone.
inline constexpr char kClose[] = "close";
inline constexpr char kFocus[] = "focus";
inline constexpr char kBlur[] = "blur";
inline constexpr char kIsFocused[] = "isFocused";
inline constexpr char kShow[] = "show";
inline constexpr char kShowInactive[] = "showInactive";
inline constexpr char kHide[] = "hide";
inline constexpr char kIsVisible[] = "isVisible";
inline constexpr char kIsEnabled[] = "isEnabled";
inline constexpr char kSetEnabled[] = "setEnabled";
inline constexpr char kMaximize[] = "maximize";
inline constexpr char kUnmaximize[] = "unmaximize";
inline constexpr char kIsMaximized[] = "isMaximized";
inline constexpr char kMinimize[] = "minimize";
inline constexpr char kRestore[] = "restore";
inline constexpr char kIsMinimized[] = "isMinimized";
inline constexpr char kSetFullScreen[] = "setFullScreen";
inline constexpr char kIsFullScreen[] = "isFullScreen";
inline constexpr char kSetBounds[] = "setBounds";
inline constexpr char kGetBounds[] = "getBounds";
inline constexpr char kIsNormal[] = "isNormal";
inline constexpr char kGetNormalBounds[] = "getNormalBounds";
inline constexpr char kSetSize[] = "setSize";
inline constexpr char kGetSize[] = "getSize";
inline constexpr char kSetContentBounds[] = "setContentBounds";
inline constexpr char kGetContentBounds[] = "getContentBounds";
inline constexpr char kSetContentSize[] = "setContentSize";
inline constexpr char kGetContentSize[] = "getContentSize";
inline constexpr char kSetMinimumSize[] = "setMinimumSize";
inline constexpr char kGetMinimumSize[] = "getMinimumSize";
inline constexpr char kSetMaximumSize[] = "setMaximumSize";
inline constexpr char kGetMaximumSize[] = "getMaximumSize";
inline constexpr char kSetPopupOffset[] = "setPopupOffset";
inline constexpr char kSetAnchor[] = "setAnchor";
inline constexpr char kUnstick[] = "unstick";
inline constexpr char kSetResizable[] = "setResizable";
inline constexpr char kIsResizable[] = "isResizable";
inline constexpr char kSetMovable[] = "setMovable";
inline constexpr char kIsMovable[] = "isMovable";
inline constexpr char kSetMinimizable[] = "setMinimizable";
inline constexpr char kIsMinimizable[] = "isMinimizable";
inline constexpr char kSetMaximizable[] = "setMaximizable";
inline constexpr char kIsMaximizable[] = "isMaximizable";
inline constexpr char kSetFullScreenable[] = "setFullScreenable";
inline constexpr char kIsFullScreenable[] = "isFullScreenable";
inline constexpr char kSetClosable[] = "setClosable";
inline constexpr char kIsClosable[] = "isClosable";
inline constexpr char kSetAlwaysOnTop[] = "setAlwaysOnTop";
inline constexpr char kIsAlwaysOnTop[] = "isAlwaysOnTop";
inline constexpr char kCenter[] = "center";
inline constexpr char kSetPosition[] = "setPosition";
inline constexpr char kGetPosition[] = "getPosition";
inline constexpr char kSetTitle[] = "setTitle";
inline constexpr char kGetTitle[] = "getTitle";
// A bare noun without a get or set prefix, as contentView and id are further down; the naming of
// the members around it gives no hint of this spelling.
inline constexpr char kAccessibleTitle[] = "accessibleTitle";
inline constexpr char kFlashFrame[] = "flashFrame";
inline constexpr char kSetSkipTaskbar[] = "setSkipTaskbar";
inline constexpr char kSetSimpleFullScreen[] = "setSimpleFullScreen";
inline constexpr char kIsSimpleFullScreen[] = "isSimpleFullScreen";
inline constexpr char kSetKiosk[] = "setKiosk";
inline constexpr char kIsKiosk[] = "isKiosk";
inline constexpr char kIsTabletMode[] = "isTabletMode";
inline constexpr char kSetBackgroundColor[] = "setBackgroundColor";
inline constexpr char kGetBackgroundColor[] = "getBackgroundColor";
inline constexpr char kSetHasShadow[] = "setHasShadow";
inline constexpr char kHasShadow[] = "hasShadow";
inline constexpr char kSetOpacity[] = "setOpacity";
inline constexpr char kGetOpacity[] = "getOpacity";
inline constexpr char kSetShape[] = "setShape";
inline constexpr char kSetRelatedDocumentPath[] = "setRelatedDocumentPath";
inline constexpr char kGetRelatedDocumentPath[] = "getRelatedDocumentPath";
inline constexpr char kSetDocumentEdited[] = "setDocumentEdited";
inline constexpr char kIsDocumentEdited[] = "isDocumentEdited";
inline constexpr char kSetIgnoreMouseEvents[] = "setIgnoreMouseEvents";
inline constexpr char kSetContentProtection[] = "setContentProtection";
inline constexpr char kSetFocusable[] = "setFocusable";
inline constexpr char kIsFocusable[] = "isFocusable";
inline constexpr char kSetMenu[] = "setMenu";
inline constexpr char kRemoveMenu[] = "removeMenu";
inline constexpr char kSetParentWindow[] = "setParentWindow";
inline constexpr char kGetMediaSourceId[] = "getMediaSourceId";
inline constexpr char kGetNativeWindowHandle[] = "getNativeWindowHandle";
inline constexpr char kSetProgressBar[] = "setProgressBar";
inline constexpr char kSetOverlayIcon[] = "setOverlayIcon";
inline constexpr char kSetVisibleOnAllWorkspaces[] = "setVisibleOnAllWorkspaces";
inline constexpr char kIsVisibleOnAllWorkspaces[] = "isVisibleOnAllWorkspaces";
inline constexpr char kSetSubtitle[] = "setSubtitle";
inline constexpr char kSetBackgroundMaterial[] = "setBackgroundMaterial";
inline constexpr char kSetToolbarEntries[] = "setToolbarEntries";
inline constexpr char kSetWindowButtonTheme[] = "setWindowButtonTheme";
inline constexpr char kSetAccessoryViewObject[] = "setAccessoryViewObject";
inline constexpr char kSetAutoHideMenuBar[] = "setAutoHideMenuBar";
// The word order turns round within the pair: setAutoHideMenuBar, but isMenuBarAutoHide. Deriving
// one from the other by swapping the prefix would give isAutoHideMenuBar, which no constant here
// spells.
inline constexpr char kIsMenuBarAutoHide[] = "isMenuBarAutoHide";
inline constexpr char kSetMenuBarVisibility[] = "setMenuBarVisibility";
inline constexpr char kIsMenuBarVisible[] = "isMenuBarVisible";
inline constexpr char kSetAspectRatio[] = "setAspectRatio";
inline constexpr char kOpenPreview[] = "openPreview";
inline constexpr char kClosePreviewPane[] = "closePreviewPane";
inline constexpr char kGetContentView[] = "getContentView";
// contentView and getContentView are two entries in the member list, not two spellings of one. A
// script object looks properties up by exact text, so each needs a constant of its own.
inline constexpr char kContentView[] = "contentView";
inline constexpr char kGetParentWindow[] = "getParentWindow";
inline constexpr char kGetChildWindows[] = "getChildWindows";
inline constexpr char kIsModal[] = "isModal";
inline constexpr char kSetThumbarButtons[] = "setThumbarButtons";
inline constexpr char kSetIcon[] = "setIcon";
inline constexpr char kHookWindowMessage[] = "hookWindowMessage";
inline constexpr char kIsWindowMessageHooked[] = "isWindowMessageHooked";
inline constexpr char kUnhookWindowMessage[] = "unhookWindowMessage";
inline constexpr char kUnhookAllWindowMessages[] = "unhookAllWindowMessages";
inline constexpr char kSetThumbnailClip[] = "setThumbnailClip";
inline constexpr char kSetThumbnailToolTip[] = "setThumbnailToolTip";
inline constexpr char kSetAppDetails[] = "setAppDetails";
inline constexpr char kSetTitleBarOverlay[] = "setTitleBarOverlay";
// Being an array and not a pointer, the constant keeps its length in its type: the text has 2
// characters and sizeof gives 3, with the terminating zero. Code that takes the length from the
// type must leave that last byte out.
inline constexpr char kId[] = "id";

// Events.
inline constexpr char kCloseEvent[] = "close";
// One letter more than close, yet a separate event: a listener on one does not hear the other.
// Both constants decay to the same pointer type, so the compiler does not notice a swap.
inline constexpr char kClosedEvent[] = "closed";
// Event texts of several words are lower case joined by hyphens, unlike the camel case of the
// members. The constant's own name drops the hyphen, and a listener registered for sessionEnd
// would not match.
inline constexpr char kSessionEndEvent[] = "session-end";
inline constexpr char kBlurEvent[] = "blur";
inline constexpr char kFocusEvent[] = "focus";
inline constexpr char kShowEvent[] = "show";
inline constexpr char kHideEvent[] = "hide";
inline constexpr char kMaximizeEvent[] = "maximize";
inline constexpr char kUnmaximizeEvent[] = "unmaximize";
inline constexpr char kMinimizeEvent[] = "minimize";
inline constexpr char kRestoreEvent[] = "restore";
// Three texts share this stem: will-resize, resize and resized. The move events below follow the
// same pattern. A mix-up between them shows only at run time, as a listener that stays silent.
inline constexpr char kWillResizeEvent[] = "will-resize";
inline constexpr char kResizeEvent[] = "resize";
inline constexpr char kResizedEvent[] = "resized";
inline constexpr char kWillMoveEvent[] = "will-move";
inline constexpr char kMoveEvent[] = "move";
inline constexpr char kMovedEvent[] = "moved";
inline constexpr char kEnterFullScreenEvent[] = "enter-full-screen";
inline constexpr char kLeaveFullScreenEvent[] = "leave-full-screen";
inline constexpr char kEnterPageFullScreenEvent[] = "enter-page-full-screen";
inline constexpr char kLeavePageFullScreenEvent[] = "leave-page-full-screen";
inline constexpr char kAlwaysOnTopChangedEvent[] = "always-on-top-changed";
inline constexpr char kAppCommandEvent[] = "app-command";
inline constexpr char kSystemContextMenuEvent[] = "system-context-menu";
// The details of will-resize.
inline constexpr char kResizeEdgeKey[] = "edge";

// The Errors the members throw.
inline constexpr char kUnsupportedAnchorMessage[] = "Unsupported anchor text";
// Script can read and compare the text of an error, so its wording, down to Can not as two words,
// is visible outside just as a member name is.
inline constexpr char kModalParentMessage[] = "Can not set parent of modal window";
// One text covers two refusals: a value that is not a window, and a parent that would close a
// loop. For instance, with B already a child of A, naming B as A's parent would make each the
// ancestor of the other.
inline constexpr char kInvalidParentMessage[] = "Invalid parent: not a window or cycle";
inline constexpr char kInvalidMenuMessage[] = "Invalid menu";
inline constexpr char kNoOverlayMessage[] = "Titlebar overlay is not enabled";
// The two colour failures have texts of their own, so a caller can tell which of the two colours
// could not be parsed. The messages say colour, while the keys below are spelled color and
// symbolColor.
inline constexpr char kOverlayColorMessage[] = "Could not parse the overlay colour";
inline constexpr char kOverlaySymbolColorMessage[] = "Could not parse the overlay symbol colour";

// The progress bar's options and modes.
inline constexpr char kProgressModeKey[] = "mode";
// The one value of mode that has a constant here; the other constant of this group is the key it
// is read from.
inline constexpr char kErrorProgressMode[] = "error";

// The option keys of setIgnoreMouseEvents and setVisibleOnAllWorkspaces.
inline constexpr char kForwardOption[] = "forward";
inline constexpr char kVisibleOnFullScreenOption[] = "visibleOnFullScreen";
inline constexpr char kKeepProcessTypeOption[] = "keepProcessTypeUnchanged";

// The title-bar overlay's keys.
inline constexpr char kOverlayColorKey[] = "color";
// Keys of several words are camel case with a small first letter, unlike the hyphenated events. A
// script object with symbolcolor has a different property, and a lookup of this key would not find
// it.
inline constexpr char kOverlaySymbolColorKey[] = "symbolColor";
inline constexpr char kOverlayHeightKey[] = "height";

// The taskbar details' keys.
inline constexpr char kAppIdKey[] = "appId";
inline constexpr char kAppIconPathKey[] = "appIconPath";
inline constexpr char kAppIconIndexKey[] = "appIconIndex";
inline constexpr char kRelaunchCommandKey[] = "relaunchCommand";
inline constexpr char kRelaunchDisplayNameKey[] = "relaunchDisplayName";

}  // namespace api::window_names
