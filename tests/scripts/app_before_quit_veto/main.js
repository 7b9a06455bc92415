// A before-quit listener that prevents the default keeps the application running; a later quit asks the
// before-quit listeners again and then ends the application normally.
'use strict';

const { app } = require('kestrane');
const check = require('../browser_road/support/check')('app_before_quit_veto');

const seen = [];
let vetoes = 1;
app.on('before-quit', (event) => {
  seen.push('before-quit');
  if (vetoes-- > 0) event.preventDefault();
});
app.on('will-quit', () => seen.push('will-quit'));
app.on('quit', () => {
  seen.push('quit');
  check.expectSteps(seen, ['before-quit', 'still running', 'before-quit', 'will-quit', 'quit']);
  console.log('app_before_quit_veto: ok');
});

app.whenReady().then(() => {
  app.quit();
  // The vetoed quit returns, and the main loop goes on: a timer still fires.
  setTimeout(() => {
    seen.push('still running');
    app.quit();
  }, 10);
});
