// A hook on a message number gets every such message as two 8-byte buffers (w and l, little-endian); the
// message still takes its course. A hook that unhooks itself completes.
'use strict';

const assert = require('assert');
const { app, BaseWindow, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('base_window_message_hooks');

const WM_SYSCOMMAND = 0x0112;

app.whenReady().then(() => {
  const win = new BaseWindow();
  const calls = [];
  assert.strictEqual(win.hookWindowMessage(WM_SYSCOMMAND, () => calls.push('replaced')), true);
  assert.strictEqual(win.hookWindowMessage(WM_SYSCOMMAND, (w, l) => calls.push([w.toString('hex'), l.length])), true);
  assert.strictEqual(win.isWindowMessageHooked(WM_SYSCOMMAND), true);
  assert.throws(() => win.hookWindowMessage(WM_SYSCOMMAND, 'no function'), TypeError);

  testControls.clickMaximizeButton(win);
  assert.deepStrictEqual(calls, [['30f0000000000000', 8]]);
  assert.strictEqual(win.isMaximized(), true, 'the hooked message is not consumed');

  win.unhookWindowMessage(WM_SYSCOMMAND);
  assert.strictEqual(win.isWindowMessageHooked(WM_SYSCOMMAND), false);
  testControls.clickRestoreButton(win);
  assert.strictEqual(calls.length, 1);

  // Unhooking everything from inside the hook itself.
  win.hookWindowMessage(WM_SYSCOMMAND, (w) => {
    win.unhookAllWindowMessages();
    calls.push(w.readUInt16LE(0).toString(16));
  });
  testControls.clickMinimizeButton(win);
  testControls.clickRestoreButton(win);
  assert.deepStrictEqual(calls.slice(1), ['f020']);
  check.pass();
});
