// The application quits while a download runs, another waits for its save dialog's default and a network log
// is open: the quit is clean, and the running download's temporary file stays for a later resume (run.sh
// checks the folder once the process has gone).
'use strict';

const http = require('http');
const path = require('path');
const { app, BrowserWindow, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('downloads_teardown');

const out = process.env.DOWNLOADS_OUT;

const server = http.createServer((request, response) => {
  response.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': 8 * 1024 * 1024,
                            ETag: '"v1"' });
  // A trickle that outlasts the application.
  const timer = setInterval(() => response.write(Buffer.alloc(16 * 1024, 7)), 10);
  response.on('close', () => clearInterval(timer));
});

app.whenReady().then(async () => {
  try {
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const base = `http://127.0.0.1:${server.address().port}`;
    const win = check.keep(new BrowserWindow({ show: false }));
    const page = win.webContents;
    const work = page.session;
    await work.networkLog.beginCapture(path.join(out, 'net.json'));
    const running = new Promise((resolve) => {
      work.once('download-requested', (event, item) => {
        item.chooseTargetPath(path.join(out, 'running.bin'));
        item.on('changed', () => {
          if (item.receivedBytes() > 0) resolve();
        });
      });
    });
    page.downloadURL(`${base}/running`);
    await running;
    // No path: its default is composed and the dialog asked while the application goes (the simulated dialog
    // needs its answer queued; it may come after the end).
    testControls.queueFileDialogAnswer(null);
    page.downloadURL(`${base}/asking`);
    setTimeout(() => app.quit(), 50);
  } catch (error) {
    check.fail(error.stack);
  }
});
