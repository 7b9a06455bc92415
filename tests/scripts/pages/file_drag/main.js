// Dragging files out of a page: the options checked (an icon first, then at least one file), a drag that
// lasts until the desktop ends it while the thread's tasks run, and a page destroyed during its drag.
'use strict';

const { app, nativeImage, webContents, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_file_drag');

const icon = nativeImage.createFromDataURL(
    'data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==');

function thrownBy(call) {
  try {
    call();
  } catch (error) {
    return error;
  }
  return undefined;
}

app.whenReady().then(() => {
  check.expect(!icon.isEmpty(), 'the icon is empty');
  const page = new webContents.WebContents({});
  const cases = [
    [{ file: __filename }, 28],
    [{ icon }, 44],
    [{ files: [], icon }, 44],
  ];
  for (const [options, length] of cases) {
    const error = thrownBy(() => page.startDrag(options));
    check.expect(error && error.message.length === length, `${Object.keys(options)}: ${error}`);
  }
  // An icon without an image: no drag at all.
  page.startDrag({ file: __filename, icon: nativeImage.createEmpty() });

  // The drag blocks this script until a task ends it.
  testControls.endFileDragFromTask();
  page.startDrag({ files: [__filename, __dirname], icon, file: 'not this one' });
  check.expectSteps(testControls.takeEndedFileDrag(), [__filename, __dirname]);

  // A page whose destruction was posted before its drag goes during the drag: the drag returns and
  // touches nothing of it.
  const other = new webContents.WebContents({});
  const heard = [];
  other.on('destroyed', () => heard.push('destroyed'));
  other.destroy();
  testControls.endFileDragFromTask();
  other.startDrag({ file: __filename, icon });
  check.expect(other.isPageDestroyed() && heard.length === 1, 'the page outlived its drag');
  check.expectSteps(testControls.takeEndedFileDrag(), [__filename]);
  page.destroy();
  check.pass();
});
