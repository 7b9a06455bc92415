// A main script that keeps the event loop busy forever still lets start-up end: the application becomes
// ready, and quitting ends the process with code 0 although the interval is still running.
'use strict';

const { app } = require('kestrane');
const check = require('../support/check')('browser_road.startup_with_interval');

let ticks = 0;
setInterval(() => ticks++, 1);
app.on('ready', () => {
  setTimeout(() => {
    check.expect(ticks > 0, 'the interval never ran after ready');
    check.pass();
  }, 20);
});
