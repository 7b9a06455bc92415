// The page class's members: the bound ones in their table places, each name of its table length; the
// properties read-only getters; the member kept for old scripts does nothing.
'use strict';

const { app, webContents } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_member_table');

// The length of each member's name, by its place in the table (0 is set on every page object itself).
const lengths = [
  15, 7, 5, 23, 23, 12, 14, 5, 8, 6, 19, 11, 6, 8, 9, 18, 20, 4, 10, 7, 13, 10, 14, 11, 12, 10, 15, 26, 14, 13,
  9, 23, 12, 12, 8, 12, 13, 16, 17, 16, 16, 21, 22, 14, 14, 22, 13, 12, 18, 4, 4, 3, 4, 15, 5, 18, 6, 9, 8, 11,
  14, 15, 7, 18, 10, 14, 5, 9, 14, 22, 20, 9, 14, 20, 11, 13, 12, 10, 12, 12, 10, 12, 12, 13, 13, 7, 16, 21, 21,
  20, 19, 23, 19, 6, 11, 27, 12, 15, 26, 11, 11, 11, 22, 13, 15, 25, 21, 16, 25, 21, 16, 23, 21, 2, 7, 15, 19, 8,
  9, 6, 15,
];

// Every member, by its place.
const bound = [
  [1, 'destroy'], [2, 'close'], [3, 'getBackgroundThrottling'], [4, 'setBackgroundThrottling'],
  [5, 'getProcessId'], [6, 'getOSProcessId'], [7, 'equal'], [8, '_loadURL'], [9, 'reload'],
  [10, 'reloadIgnoringCache'], [11, 'downloadURL'], [12, 'getURL'], [13, 'getTitle'], [14, 'isLoading'], [15, 'isLoadingMainFrame'],
  [16, 'isWaitingForResponse'], [17, 'stop'], [18, '_canGoBack'], [19, '_goBack'], [20, '_canGoForward'],
  [21, '_goForward'], [22, '_canGoToOffset'], [23, '_goToOffset'], [24, 'canGoToIndex'], [25, '_goToIndex'],
  [26, '_getActiveIndex'], [27, '_getNavigationEntryAtIndex'], [28, '_historyLength'], [29, '_clearHistory'],
  [30, 'isCrashed'], [31, 'forcefullyCrashRenderer'], [32, 'setUserAgent'], [33, 'getUserAgent'],
  [34, 'savePage'], [35, 'openDevTools'], [36, 'closeDevTools'], [37, 'isDevToolsOpened'],
  [38, 'isDevToolsFocused'], [39, 'getDevToolsTitle'], [40, 'setDevToolsTitle'], [41, 'enableDeviceEmulation'],
  [42, 'disableDeviceEmulation'], [43, 'toggleDevTools'], [44, 'inspectElement'],
  [45, 'setIgnoreMenuShortcuts'], [46, 'setAudioMuted'], [47, 'isAudioMuted'], [48, 'isCurrentlyAudible'],
  [49, 'undo'], [50, 'redo'], [51, 'cut'], [52, 'copy'], [53, 'centerSelection'], [54, 'paste'],
  [55, 'pasteAndMatchStyle'], [56, 'delete'], [57, 'selectAll'], [58, 'unselect'], [59, 'scrollToTop'],
  [60, 'scrollToBottom'], [61, 'adjustSelection'], [62, 'replace'], [63, 'replaceMisspelling'],
  [64, 'findInPage'], [65, 'stopFindInPage'], [66, 'focus'], [67, 'isFocused'], [68, 'sendInputEvent'],
  [69, 'beginFrameSubscription'], [70, 'endFrameSubscription'], [71, 'startDrag'], [72, '_attachToFrame'],
  [73, 'reloadFrameWithFocus'], [74, 'isOffscreen'], [75, 'startPainting'], [76, 'stopPainting'], [77, 'isPainting'],
  [78, 'setFrameRate'], [79, 'getFrameRate'], [80, 'invalidate'], [81, 'setZoomLevel'], [82, 'getZoomLevel'],
  [83, 'setZoomFactor'], [84, 'getZoomFactor'], [85, 'getType'], [86, '_getPreloadPaths'],
  [87, 'getLastWebPreferences'], [88, 'getOwnerBrowserWindow'], [89, 'inspectServiceWorker'],
  [90, 'inspectSharedWorker'], [91, 'inspectSharedWorkerById'], [92, 'getAllSharedWorkers'], [93, '_print'],
  [94, '_printToPDF'], [95, '_setNextChildWebPreferences'], [96, 'addWorkSpace'], [97, 'removeWorkSpace'],
  [98, '_reservedForFormerFunction'], [99, 'copyImageAt'], [100, 'capturePage'], [101, 'useWindowOf'],
  [102, 'setDevToolsWebContents'], [103, 'getNativeView'], [104, 'isBeingCaptured'], [105, 'setPeerConnectionIpPolicy'],
  [106, 'setPeerMediaPortRange'], [107, 'getMediaSourceId'], [108, 'getPeerConnectionIpPolicy'],
  [109, 'getPeerMediaPortRange'], [110, 'takeHeapSnapshot'], [111, 'setImageAnimationPolicy'],
  [112, '_getProcessMemoryInfo'], [113, 'id'], [114, 'session'], [115, 'hostWebContents'],
  [116, 'devToolsWebContents'], [117, 'debugger'], [118, 'mainFrame'], [119, 'opener'],
  [120, '_setOwnerWindow'],
];
const properties = new Set([113, 114, 115, 116, 117, 118, 119]);

app.whenReady().then(() => {
  const { WebContents } = webContents;
  const native = Object.getOwnPropertyNames(WebContents.prototype).filter((name) => name !== 'constructor' &&
                                                                                     name !== '_init');
  check.expectSteps(native, bound.map(([, name]) => name));
  for (let i = 1; i < bound.length; i++) {
    check.expect(bound[i - 1][0] < bound[i][0], `table places out of order at ${bound[i][1]}`);
  }
  for (const [place, name] of bound) {
    check.expect(name.length === lengths[place], `${name} (member ${place}) is not ${lengths[place]} long`);
    const descriptor = Object.getOwnPropertyDescriptor(WebContents.prototype, name);
    if (properties.has(place)) {
      check.expect(descriptor.get && !descriptor.set, `${name} is not a read-only property`);
    } else {
      check.expect(typeof descriptor.value === 'function', `${name} is not a method`);
    }
  }
  check.expect(lengths.length === 121, `${lengths.length} table places`);
  check.expect(bound.length === 120, `${bound.length} members bound besides member 0`);

  const page = new WebContents({});
  check.expect(Object.prototype.hasOwnProperty.call(page, 'isPageDestroyed') && 'isPageDestroyed'.length === lengths[0],
               'member 0 is not on the page object');
  check.expect(page._reservedForFormerFunction() === undefined, 'member 98 gave something');
  page.destroy();
  check.pass();
});
