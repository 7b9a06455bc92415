// The reference pages in kestrane: a window per page, a few at a time. The runner (tests/web/run.py) names the
// pages in the JSON file of $KESTRANE_WEB_HARNESS ({pages: [{id, url, capture}], out, parallel, timeoutMs,
// dialog, viewport}) and reads back `out`: per page id {observations} (the list the page's finish() wrote), or
// {error}; with the console lines the page wrote before, its uncaught exceptions among them. A page with a
// `capture` path is shown at the viewport's size and its picture written there as PNG once it finished.
'use strict';

const fs = require('fs');
const { app, BrowserWindow } = require('kestrane');

const kMarker = 'web-harness:';
// A page's request for a click at a point of its viewport, sent through the page's input road.
const kInputMarker = 'web-harness-input:';
const config = JSON.parse(fs.readFileSync(process.env.KESTRANE_WEB_HARNESS, 'utf8'));

function runPage(page) {
  return new Promise((resolve) => {
    const win = new BrowserWindow({ width: 800, height: 600, show: true });
    const contents = win.webContents;
    const console = [];
    let settled = false;
    const settle = (result) => {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      result.console = console;
      win.destroy();
      resolve(result);
    };
    const timer = setTimeout(() => settle({ error: `no finish() within ${config.timeoutMs} ms` }), config.timeoutMs);
    contents.on('console-message', (event, level, message) => {
      if (message.startsWith(kMarker)) {
        const result = { observations: JSON.parse(message.slice(kMarker.length)) };
        if (page.capture) {
          capture(contents, page.capture).then(() => settle(result), (error) => settle({ error: `${error}` }));
        } else {
          settle(result);
        }
      } else if (message.startsWith(kInputMarker)) {
        const { x, y } = JSON.parse(message.slice(kInputMarker.length));
        for (const type of ['mouseDown', 'mouseUp']) contents.sendInputEvent({ type, x, y, button: 'left', clickCount: 1 });
      } else {
        console.push(message);
      }
    });
    // Dialogs are answered as the runner answers them in chromium.
    contents.on('show-dialog', (event, details, answer) => {
      console.push(`dialog ${details.dialogType}: ${details.messageText}`);
      answer(config.dialog.accept, config.dialog.promptText);
    });
    contents.on('render-process-gone', (event, details) => settle({ error: `the renderer went: ${details.reason}` }));
    contents.on('did-fail-load', (event, code, text, url) => settle({ error: `the load failed: ${code} ${text} ${url}` }));
    if (page.capture) win.setContentSize(config.viewport.width, config.viewport.height);
    contents._loadURL(page.url, {});
  });
}

// The page's picture as PNG.
async function capture(contents, file) {
  const image = await contents.capturePage();
  fs.writeFileSync(file, image.toPNG());
}

app.whenReady().then(async () => {
  const results = {};
  const queue = config.pages.slice();
  const worker = async () => {
    for (let page = queue.shift(); page; page = queue.shift()) results[page.id] = await runPage(page);
  };
  await Promise.all(Array.from({ length: config.parallel }, worker));
  fs.writeFileSync(config.out, JSON.stringify(results));
  app.quit();
});
