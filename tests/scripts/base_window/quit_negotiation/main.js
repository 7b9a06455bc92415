// Quitting asks every window through the window list: a window that refuses its first close cancels the
// quit after the windows before it have closed; the next quit closes the rest and ends the application.
'use strict';

const { app, BaseWindow } = require('kestrane');
const check = require('../../browser_road/support/check')('base_window_quit_negotiation');

const seen = [];
app.on('before-quit', () => seen.push('before-quit'));
app.on('will-quit', () => seen.push('will-quit'));
app.on('quit', () => {
  seen.push('quit');
  check.expectSteps(seen, ['before-quit', 'close 2', 'closed 2', 'will-quit', 'quit']);
  console.log('base_window_quit_negotiation: ok');
});

app.whenReady().then(() => {
  const first = new BaseWindow({ show: false });
  const second = new BaseWindow({ show: false });
  first.on('close', () => seen.push('close 1'));
  first.on('closed', () => seen.push('closed 1'));
  let refusals = 1;
  second.on('close', (event) => {
    if (refusals-- > 0) {
      event.preventDefault();
      seen.push('close 2 prevented');
    } else {
      seen.push('close 2');
    }
  });
  second.on('closed', () => seen.push('closed 2'));

  app.quit();
  setTimeout(() => {
    if (!check.expectSteps(seen, ['before-quit', 'close 1', 'closed 1', 'close 2 prevented'])) return;
    check.expect(!second.isDestroyed() && BaseWindow.getAllWindows().length === 1, 'the refusing window is gone');
    seen.length = 0;
    app.quit();
  }, 10);
});
