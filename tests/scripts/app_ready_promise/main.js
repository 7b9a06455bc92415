// The ready promise is one object for every caller and is already resolved when the ready listeners run.
'use strict';

const { inspect } = require('util');
const { app } = require('kestrane');
const check = require('../browser_road/support/check')('app_ready_promise');

const promise = app.whenReady();
check.expect(promise instanceof Promise, 'whenReady() gave no promise');
check.expect(app.whenReady() === promise, 'a second whenReady() gave another promise');
check.expect(inspect(promise) === 'Promise { <pending> }', `before ready: ${inspect(promise)}`);

const seen = [];
app.on('ready', (event, launchInfo) => {
  seen.push(`ready listener sees ${inspect(promise)}`);
  check.expect(JSON.stringify(launchInfo) === '{}', `launch information ${JSON.stringify(launchInfo)}`);
});
promise.then((value) => {
  seen.push(`resolved with ${value}`);
  check.expectSteps(seen, ['ready listener sees Promise { undefined }', 'resolved with undefined']);
  check.expect(app.whenReady() === promise, 'whenReady() after ready gave another promise');
  check.pass();
});
