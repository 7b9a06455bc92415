// A page is painted as its style sheet and style attributes say: a flex header bar, cards with borders and
// rounded corners laid out side by side, an inline-block chip, a positioned overlay; what display: none hides
// stays hidden.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, BrowserWindow } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_styled_page');

function hex(pixels, width, x, y) {
  const at = (y * width + x) * 4;  // B, G, R, A
  const byte = (value) => value.toString(16).padStart(2, '0');
  return `#${byte(pixels[at + 2])}${byte(pixels[at + 1])}${byte(pixels[at])}`;
}

async function capture(win) {
  const image = await win.webContents.capturePage();
  return { pixels: image.toBitmap(), width: image.getSize().width };
}

app.whenReady().then(async () => {
  const win = new BrowserWindow({ show: false, width: 600, height: 400 });
  await new Promise((resolve) => {
    win.webContents.once('did-finish-load', resolve);
    win.webContents._loadURL(pathToFileURL(path.join(__dirname, 'notes.html')).href, {});
  });
  const { pixels, width } = await capture(win);
  check.expect(width === 600, `capture ${width} wide`);
  const expected = [
    { what: 'header bar', x: 300, y: 10, color: '#2d6cdf' },
    { what: 'page background', x: 300, y: 250, color: '#f4f4f8' },
    { what: 'first card border', x: 22, y: 120, color: '#e0457b' },
    { what: 'first card inside', x: 150, y: 160, color: '#ffffff' },
    { what: 'outside the rounded corner', x: 20, y: 68, color: '#f4f4f8' },
    { what: 'gap between the cards', x: 300, y: 120, color: '#f4f4f8' },
    { what: 'second card border', x: 312, y: 120, color: '#e0457b' },
    { what: 'chip', x: 28, y: 84, color: '#22aa55' },
    { what: 'overlay', x: 320, y: 320, color: '#ffc800' },
  ];
  for (const { what, x, y, color } of expected) {
    const found = hex(pixels, width, x, y);
    check.expect(found === color, `${what} at ${x},${y}: ${found}, not ${color}`);
  }
  win.destroy();
  check.pass();
});
