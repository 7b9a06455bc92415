// A page whose before-unload listener asks to stay keeps its window open: the leave-page dialog (no one
// answers it here) says stay, the close is cancelled, and a quit that asked the window to close is cancelled
// with it. Destroying the window takes the page along; the next quit ends the application.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, BaseWindow, BrowserWindow } = require('kestrane');
const check = require('../../browser_road/support/check')('windows_leave_page_veto');

const seen = [];
app.on('before-quit', () => seen.push('before-quit'));
app.on('will-quit', () => seen.push('will-quit'));
app.on('quit', () => {
  seen.push('quit');
  check.expectSteps(seen, ['page destroyed', 'before-quit', 'will-quit', 'quit']);
  console.log('windows_leave_page_veto: ok');
});

// Runs `then` just after the page's before-unload listeners have answered (the answer goes on from there
// without waiting for anything).
function afterTheAnswer(page, then) {
  page.once('before-unload-answer', (event, proceed) => {
    seen.push(`answer ${proceed}`);
    setImmediate(then);
  });
}

app.whenReady().then(() => {
  const win = new BrowserWindow({ show: false });
  const page = win.webContents;
  win.on('close', () => seen.push('window close'));
  win.on('closed', () => seen.push('window closed'));
  page.once('did-finish-load', () => {
    // The close button: the page stays, and so does the window.
    afterTheAnswer(page, () => {
      check.expectSteps(seen, ['window close', 'answer false']);
      check.expect(!win.isDestroyed() && !page.isPageDestroyed(), 'the window or its page went');
      seen.length = 0;
      // A quit: the window is asked, the page stays, the quit is cancelled.
      afterTheAnswer(page, () => {
        check.expectSteps(seen, ['before-quit', 'window close', 'answer false']);
        check.expect(!win.isDestroyed() && BaseWindow.getAllWindows().length === 1, 'the window went');
        seen.length = 0;
        page.on('destroyed', () => seen.push('page destroyed'));
        win.removeAllListeners('closed');
        win.destroy();
        check.expect(win.isDestroyed(), 'the window is still there');
        // The page goes after a task of its own; then nothing keeps the quit.
        page.on('destroyed', () => setImmediate(() => app.quit()));
      });
      app.quit();
    });
    win.close();
  });
  page._loadURL(pathToFileURL(path.join(__dirname, 'stay.html')).href, {});
});
