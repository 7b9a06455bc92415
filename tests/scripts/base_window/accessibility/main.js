// With a screen reader present, its request for the window's client object (id -4) switches accessibility on:
// the app says so once; a request for another object id does nothing.
'use strict';

const assert = require('assert');
const { app, BaseWindow, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('base_window_accessibility');

const OBJID_CLIENT = -4;
const OBJID_WINDOW = 0;

app.whenReady().then(() => {
  const changes = [];
  app.on('accessibility-support-changed', (event, enabled) => changes.push(enabled));
  const win = new BaseWindow({ show: false });
  testControls.requestAccessibleObject(win, OBJID_CLIENT);
  assert.deepStrictEqual(changes, [], 'no screen reader yet');
  testControls.setNamedMutexExists('ScreenReaderActive', true);
  testControls.requestAccessibleObject(win, OBJID_WINDOW);
  assert.deepStrictEqual(changes, []);
  testControls.requestAccessibleObject(win, OBJID_CLIENT);
  testControls.requestAccessibleObject(win, OBJID_CLIENT);
  assert.deepStrictEqual(changes, [true]);
  check.pass();
});
