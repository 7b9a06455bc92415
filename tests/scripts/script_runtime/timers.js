// Timers on the script runtime's event loop: order by due time, ties in creation order, intervals,
// immediates, cancellation and the promise form.
'use strict';
const { setTimeout: sleep, setImmediate: nextImmediate } = require('timers/promises');
const step = require('./expect_steps')('timers', [
  'sync-end', 'timeout-0-a', 'timeout-0-b', 'immediate', 'timeout-5', 'interval-1', 'interval-2', 'interval-3',
  'timeout-60', 'nested-timeout', 'promise-sleep', 'promise-immediate',
]);

setTimeout(() => step('timeout-60'), 60);
setTimeout(() => step('timeout-5'), 5);
setTimeout(() => {
  step('timeout-0-a');
  // From a timer callback an immediate runs right after this turn's timers, before any later timer.
  setImmediate(() => step('immediate'));
}, 0);
setTimeout(() => step('timeout-0-b'), 0);
const cancelled = setTimeout(() => step('cancelled-timeout-ran'), 1);
clearTimeout(cancelled);

let ticks = 0;
const interval = setInterval(() => {
  step(`interval-${++ticks}`);
  if (ticks === 3) clearInterval(interval);
}, 6);

// A timer created inside a timer callback, due after everything above.
setTimeout(() => {
  setTimeout(async () => {
    step('nested-timeout');
    await sleep(5);
    step('promise-sleep');
    await nextImmediate();
    step('promise-immediate');
  }, 20);
}, 70);

// An unreferenced timer does not keep the process alive, so it never fires.
setTimeout(() => step('unref-timer-ran'), 60000).unref();
step('sync-end');
