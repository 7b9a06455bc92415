// A page's scripts get their answers from the page's real layout, at the size of the window that shows it:
// geometry, computed style, media queries and hit tests; a style the script writes is laid out before the
// next answer; a scrolling box scrolls; a window made wider lays the page out again and tells it.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, BrowserWindow, ipcMain } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_layout_queries');

function expectAll(what, seen, expected) {
  for (const [key, value] of Object.entries(expected)) {
    check.expect(JSON.stringify(seen[key]) === JSON.stringify(value),
                 `${what} ${key}: expected ${JSON.stringify(value)}, seen ${JSON.stringify(seen[key])}`);
  }
}

app.whenReady().then(async () => {
  const win = check.keep(new BrowserWindow({
    show: false, width: 600, height: 400, webPreferences: { preload: path.join(__dirname, 'preload.js') },
  }));
  const answers = new Promise((resolve) => ipcMain.once('answers', (event, out) => resolve(out)));
  const ready = new Promise((resolve) => ipcMain.once('ready', resolve));
  win.webContents._loadURL(pathToFileURL(path.join(__dirname, 'page.html')).href, {});
  const out = await answers;
  expectAll('at 600', out.first, {
    inner: '600x400',
    box: '20 50 300 60',
    item: '130 0 100 40',
    offsets: '300 60 50 20',
    client: '294 54 3',
    pinned: '15 25 holder',
    color: 'rgb(0, 128, 0)',
    width: '300px',
    display: 'inline none',
    media: 'true false',
    hit: 'box pinned',
    gone: '0 0 ',
  });
  expectAll('after changes', out, {
    forced: '90 | 90px | height: 90px;',
    rewritten: '40 0px ',
    scrolled: '40 120 50 20',
    clamped: 70,
  });
  check.expect(out.readOnly === "Failed to set a named property 'color' on 'CSSStyleDeclaration': These styles are computed, and therefore the 'color' property is read-only.",
               `computed style written: ${out.readOnly}`);
  await ready;
  const resized = new Promise((resolve) => ipcMain.once('resized', (event, snapshot) => resolve(snapshot)));
  win.setContentSize(800, 300);
  expectAll('at 800', await resized, {
    inner: '800x300',
    box: '20 50 400 60',
    color: 'rgb(255, 0, 0)',
    media: 'true true',
  });
  win.destroy();
  check.pass();
});
