#pragma once

// The base window's test controls: user actions on a window object's native window, as the message sequences
// the system sends for them, and the screen states the window reacts to. Test builds only.

#include "src/binding/module_exports.h"

namespace test_controls {

// Adds, each taking the window object first where it acts on one:
//   dragWindowEdge(window, edge, rect)   a border drag proposing `rect` ({x, y, width, height}, screen pixels);
//                                        `edge` is the system's sizing edge (1 left ... 8 bottom-right)
//   dragWindow(window, rect)             a caption drag proposing `rect`
//   clickCloseButton(window), clickMinimizeButton(window), clickMaximizeButton(window),
//   clickRestoreButton(window), doubleClickCaption(window)
//   rightClick(window, x, y)             client coordinates, may be negative
//   clickThumbnailButton(window, id)     a thumbnail-toolbar button (ids 0, 1, ... in the order given)
//   endSession(ending)                   to every top-level window
//   sendAppCommand(window, command)      the system's command number
//   requestAccessibleObject(window, id)  a screen reader asks for an object id; returns the window's answer
//   taskbarRecord(window)                what the taskbar keeps for the window: {progressState (the system's
//                                        TBPF_* value), progressCompleted, progressTotal, hasOverlayIcon,
//                                        overlayDescription, buttons: [{tooltip, flags}], clip (a rectangle or
//                                        null), tooltip}
//   shellProperty(window, key)           one of the window's shell properties, or null
void AddBaseWindowControls(binding::ModuleExports& controls);

}  // namespace test_controls
