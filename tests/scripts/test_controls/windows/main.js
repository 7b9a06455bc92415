// The window and display controls through the executable: a window id that no open window has is refused, and
// the display set takes a new display and gives it back.
'use strict';

const { app, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('test_controls_windows');

app.whenReady().then(() => {
  for (const call of [() => testControls.clickMinimize(12345), () => testControls.getTaskbarRecord(0)]) {
    let message = 'nothing thrown';
    try {
      call();
    } catch (error) {
      message = error.message;
    }
    check.expect(message === 'No open window has this id', message);
  }
  const id = testControls.addDisplay({ x: 1920, y: 0, width: 1280, height: 1024 }, 2);
  check.expect(typeof id === 'number', `display id ${id}`);
  testControls.removeDisplays([id]);
  testControls.setNamedMutexExists('ScreenReaderActive', true);
  testControls.setNamedMutexExists('ScreenReaderActive', false);
  check.expect(testControls.mouseHookCount() === 0, `${testControls.mouseHookCount()} mouse hooks`);
  check.pass();
});
