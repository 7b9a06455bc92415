// A browser window cannot be made before the application is ready, nor with more than one argument, nor from
// options whose getters throw; once ready, it is a base window (with the base window's members and events)
// that reaches the window list.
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
  // What the options' getters throw reaches the caller, and no window is made.
  for (const options of [{ show: false, get webPreferences() { throw new RangeError('preferences'); } },
                         { show: false, webPreferences: { get show() { throw new RangeError('show'); } } },
                         { show: false, webPreferences: { get sandbox() { throw new RangeError('sandbox'); } } }]) {
    assert.throws(() => new BrowserWindow(options), RangeError);
  }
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
