// The main script runs in the main process, on its main thread, and so does everything it schedules: its
// promise reactions run before the application is ready, its timers fire (when they are due, before or after
// ready), and 10,000 timers interleaved with engine tasks all fire there.
'use strict';

const { app } = require('kestrane');
const { isMainThread } = require('worker_threads');
const check = require('../support/check')('browser_road.timers_on_main_thread');

const kTimers = 10000;
const kEngineTaskEvery = 50;

check.expect(process.type === 'browser', `process.type is ${process.type}`);
check.expect(isMainThread, 'the main script is not on the main thread');
// The runtime's native modules are not the application's: it reaches the runtime through require('kestrane').
check.expect(process._linkedBinding === undefined, 'application code can reach the native modules');

const steps = [];
Promise.resolve().then(() => steps.push('microtask of the main script'));
let mainScriptTimerFired = false;
setTimeout(() => { mainScriptTimerFired = isMainThread; }, 0);
steps.push('main script');

app.whenReady().then(async () => {
  steps.push('ready');
  let fired = 0;
  let offMainThread = 0;
  const engineReplies = [];
  await new Promise((resolve) => {
    for (let i = 0; i < kTimers; i++) {
      setTimeout(() => {
        if (!isMainThread) offMainThread++;
        if (++fired === kTimers) resolve();
      }, i % 25);
      // Each call posts a task to the main thread's engine task runner, whose reply settles the promise.
      if (i % kEngineTaskEvery === 0) engineReplies.push(process.getProcessMemoryInfo());
    }
  });
  const memory = await Promise.all(engineReplies);
  check.expect(fired === kTimers, `${fired} of ${kTimers} timers fired`);
  check.expect(offMainThread === 0, `${offMainThread} timers fired off the main thread`);
  check.expect(memory.length === kTimers / kEngineTaskEvery && memory.every((info) => info.residentSet > 0),
               'an engine task did not answer');
  check.expect(mainScriptTimerFired, 'the timer of the main script did not fire on the main thread');
  if (check.expectSteps(steps, ['main script', 'microtask of the main script', 'ready'])) {
    check.pass();
  }
});
