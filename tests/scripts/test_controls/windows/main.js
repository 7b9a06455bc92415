// The window controls through the executable: a window named by an id that no open window has, or by an object
// with such an id, is refused.
'use strict';

const { app, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('test_controls_windows');

app.whenReady().then(() => {
  for (const call of [() => testControls.sendWindowMessage(12345, 0x112, 0xF020, 0),
                      () => testControls.getWindowRectInPixels({ id: 0 })]) {
    let message = 'nothing thrown';
    try {
      call();
    } catch (error) {
      message = error.message;
    }
    check.expect(message === 'No open window has this id', message);
  }
  testControls.setNamedMutexExists('ScreenReaderActive', true);
  testControls.setNamedMutexExists('ScreenReaderActive', false);
  check.expect(testControls.mouseHookCount() === 0, `${testControls.mouseHookCount()} mouse hooks`);
  check.pass();
});
