// A window's background colour reaches its page: a document without a background of its own shows on it, as
// captured; a document's own background stays; the window's later colour reaches the page too.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, BrowserWindow } = require('kestrane');
const check = require('../../browser_road/support/check')('windows_page_background');

// The colour of the captured page's top left pixel, as #rrggbbaa.
async function capturedColor(win) {
  const pixels = (await win.webContents.capturePage()).toBitmap();  // B, G, R, A
  const hex = (byte) => byte.toString(16).padStart(2, '0');
  return `#${hex(pixels[2])}${hex(pixels[1])}${hex(pixels[0])}${hex(pixels[3])}`;
}

function load(win, file) {
  return new Promise((resolve) => {
    win.webContents.once('did-finish-load', resolve);
    win.webContents._loadURL(pathToFileURL(path.join(__dirname, file)).href, {});
  });
}

const cases = [
  { options: {}, file: 'plain.html', color: '#ffffffff' },
  { options: { backgroundColor: '#ff0000' }, file: 'plain.html', color: '#ff0000ff' },
  { options: { backgroundColor: '#ff0000' }, file: 'own.html', color: '#0000ffff' },
  { options: { transparent: true }, file: 'plain.html', color: '#00000000' },
  { options: { backgroundColor: '#ff0000', webPreferences: { backgroundColor: '#00ff00' } }, file: 'plain.html',
    color: '#00ff00ff' },
];

app.whenReady().then(async () => {
  for (const { options, file, color } of cases) {
    const win = new BrowserWindow({ show: false, width: 60, height: 40, ...options });
    await load(win, file);
    const captured = await capturedColor(win);
    check.expect(captured === color, `${JSON.stringify(options)} with ${file}: ${captured}, not ${color}`);
    if (file === 'plain.html' && !options.transparent) {
      win.setBackgroundColor('#123456');
      const changed = await capturedColor(win);
      check.expect(changed === '#123456ff', `${JSON.stringify(options)} after setBackgroundColor: ${changed}`);
    }
    win.destroy();
  }
  check.pass();
});
