// A page whose script stays busy leaves its input unanswered: once the renderer's hang delay (made short by
// the test controls) has passed, the page and then its window report it unresponsive; the busy script lets go
// when the window has reported, and the renderer's answer makes the window and the page responsive again.
// The busy script waits for a file that the main script writes, so no step depends on how long another takes.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { pathToFileURL } = require('url');
const { app, BrowserWindow, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('windows_unresponsive_page');

testControls.setRendererHangDelay(20);

app.whenReady().then(() => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrane-unresponsive-'));
  const letGo = path.join(folder, 'let-go');
  const win = new BrowserWindow({ show: false, webPreferences: { nodeIntegration: true, contextIsolation: false } });
  const page = win.webContents;
  const seen = [];
  page.on('unresponsive', () => seen.push('page unresponsive'));
  win.on('unresponsive', () => {
    seen.push('window unresponsive');
    fs.writeFileSync(letGo, '');
  });
  win.on('responsive', () => seen.push('window responsive'));
  page.on('responsive', () => {
    seen.push('page responsive');
    check.expectSteps(seen, ['page unresponsive', 'window unresponsive', 'window responsive', 'page responsive']);
    fs.rmSync(folder, { recursive: true, force: true });
    win.on('closed', () => check.pass());
    win.close();
  });
  page.once('did-finish-load', () => page.sendInputEvent({ type: 'keyDown', keyCode: 'b' }));
  page._loadURL(`${pathToFileURL(path.join(__dirname, 'busy.html')).href}#${encodeURIComponent(letGo)}`, {});
});
