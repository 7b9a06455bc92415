// A browser window cannot be made before the application is ready, nor with more than one argument; once
// ready, it is a base window (with the base window's members and events) that reaches the window list.
'use strict';

const assert = require('assert');
const { app, BaseWindow, BrowserWindow } = require('kestrane');
const check = require('../browser_road/support/check')('browser_window_checks');

assert.throws(() => new BrowserWindow({ show: false }),
  { name: 'Error', message: 'Cannot create BrowserWindow before app is ready' });
assert.strictEqual(BaseWindow.getAllWindows().length, 0);

app.whenReady().then(() => {
  assert.throws(() => new BrowserWindow({}, {}), TypeError);
  assert.throws(() => BrowserWindow(), { message: "Must be called with 'new'" });
  assert.strictEqual(BaseWindow.getAllWindows().length, 0);

  // A first argument that is not an object counts as no options.
  const win = new BrowserWindow(42);
  assert.ok(win instanceof BaseWindow);
  assert.strictEqual(Object.getPrototypeOf(BrowserWindow.prototype), BaseWindow.prototype);
  assert.strictEqual(win.constructor.name, 'BrowserWindow');
  assert.strictEqual(BaseWindow.fromId(win.id), win);
  assert.strictEqual(win.isVisible(), true);
  win.setTitle('page window');
  assert.strictEqual(win.getTitle(), 'page window');

  const seen = [];
  win.on('close', () => seen.push('close'));
  win.on('closed', () => seen.push('closed'));
  app.on('will-quit', () => seen.push('will-quit'));
  app.on('quit', () => {
    check.expectSteps(seen, ['close', 'closed', 'will-quit']);
    console.log('browser_window_checks: ok');
  });
  app.quit();
});
