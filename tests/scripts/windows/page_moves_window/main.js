// A page's scripts move and resize the window that shows it: each request is the page's event, with the
// window's bounds as the page would have them, and, unless a listener prevents it, the window's new bounds.
// A frame inside the page moves nothing; resizeTo with one argument throws in the page.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, BrowserWindow } = require('kestrane');
const check = require('../../browser_road/support/check')('windows_page_moves_window');

app.whenReady().then(() => {
  const win = new BrowserWindow({ show: false, x: 10, y: 20, width: 400, height: 300 });
  const page = win.webContents;
  const seen = [];
  page.on('content-bounds-updated', (event, bounds) => {
    seen.push(`${bounds.x},${bounds.y} ${bounds.width}x${bounds.height}`);
    if (bounds.x === 1) event.preventDefault();
  });
  const bounds = () => {
    const { x, y, width, height } = win.getBounds();
    return `${x},${y} ${width}x${height}`;
  };
  page.once('did-finish-load', () => {
    check.expectSteps(seen, ['30,40 400x300', '30,40 300x200', '1,2 300x200']);
    check.expect(bounds() === '30,40 300x200', `window bounds ${bounds()}`);
    seen.length = 0;
    // A request from a key's listener reaches the window as well.
    page.once('content-bounds-updated', () => setImmediate(() => {
      check.expectSteps(seen, ['50,70 300x200']);
      check.expect(bounds() === '50,70 300x200', `window bounds after the key ${bounds()}`);
      check.pass();
    }));
    page.sendInputEvent({ type: 'keyDown', keyCode: 'm' });
  });
  page._loadURL(pathToFileURL(path.join(__dirname, 'index.html')).href, {});
});
