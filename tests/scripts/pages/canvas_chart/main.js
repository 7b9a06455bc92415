// A page draws a chart on a canvas (rectangles, a path, an arc under a transform, text, another canvas) and
// reads its pixels back; the capture of the page shows the chart where the canvas's box is.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, BrowserWindow, ipcMain } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_canvas_chart');

function hex(pixels, width, x, y) {
  const at = (y * width + x) * 4;  // B, G, R, A
  const byte = (value) => value.toString(16).padStart(2, '0');
  return `#${byte(pixels[at + 2])}${byte(pixels[at + 1])}${byte(pixels[at])}`;
}

app.whenReady().then(async () => {
  const win = check.keep(new BrowserWindow({
    show: false, width: 400, height: 300, webPreferences: { preload: path.join(__dirname, 'preload.js') },
  }));
  const drawn = new Promise((resolve) => ipcMain.once('drawn', (event, out) => resolve(out)));
  win.webContents._loadURL(pathToFileURL(path.join(__dirname, 'chart.html')).href, {});
  const out = await drawn;
  const expected = {
    pixel: '31,119,180,255',
    copied: '0,200,200,255',
    put: '255,255,255,255',
    png: true,
    errors: ['IndexSizeError', 'RangeError'],
    measured: true,
    fill: '#000000',
    font: 'bold 16px sans-serif',
    hugeUrl: 'data:,',
    box: '40 20 300 200',
  };
  for (const [key, value] of Object.entries(expected)) {
    check.expect(JSON.stringify(out[key]) === JSON.stringify(value),
                 `${key}: expected ${JSON.stringify(value)}, seen ${JSON.stringify(out[key])}`);
  }
  const image = await win.webContents.capturePage();
  const pixels = image.toBitmap();
  const width = image.getSize().width;
  const seen = [
    { what: 'page background', x: 10, y: 10, color: '#f0f0f0' },
    { what: 'chart background', x: 40 + 150, y: 20 + 100, color: '#ffffff' },
    { what: 'first bar', x: 40 + 60, y: 20 + 150, color: '#1f77b4' },
    { what: 'second bar', x: 40 + 150, y: 20 + 170, color: '#ff7f0e' },
    { what: 'third bar', x: 40 + 220, y: 20 + 150, color: '#2ca02c' },
    { what: 'arc', x: 40 + 250, y: 20 + 40, color: '#c800c8' },
    { what: 'copied canvas', x: 40 + 290, y: 20 + 190, color: '#00c8c8' },
  ];
  for (const { what, x, y, color } of seen) {
    const found = hex(pixels, width, x, y);
    check.expect(found === color, `${what} at ${x},${y}: ${found}, not ${color}`);
  }
  win.destroy();
  check.pass();
});
