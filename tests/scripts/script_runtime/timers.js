// Timers on the script runtime's event loop: order by due time, ties in creation order, intervals,
// immediates, cancellation and the promise form. Each sequence is checked on its own, so that only orders the
// loop guarantees are asserted, however late a busy machine runs the callbacks.
'use strict';
const { setTimeout: sleep, setImmediate: nextImmediate } = require('timers/promises');
const expectSteps = require('./expect_steps');

// Timers created together fire in due order, ties in creation order. Each timer counts from the loop's clock
// when it is made: a machine that stalls this script for longer than the gap between two due times makes the
// order a different one, and the check is left out then.
const dueSteps = ['timeout-0-a', 'timeout-0-b', 'timeout-5', 'timeout-60'];
const recordDue = expectSteps('timers (due order)', dueSteps);
let stalled = false;
const dueOrder = (step) => stalled || recordDue(step);
const creationStarted = process.hrtime.bigint();
setTimeout(() => dueOrder('timeout-60'), 60);
setTimeout(() => dueOrder('timeout-5'), 5);
setTimeout(() => dueOrder('timeout-0-a'), 0);
setTimeout(() => dueOrder('timeout-0-b'), 0);
if (process.hrtime.bigint() - creationStarted >= 3_000_000n) {
  stalled = true;
  dueSteps.length = 0;
  console.log('timers (due order): not checked, the script stalled while it made the timers');
}
const cancelled = setTimeout(() => dueOrder('cancelled-timeout-ran'), 1);
clearTimeout(cancelled);

// From a timer callback an immediate runs right after this turn's timers, before a timer created beside it.
const immediateOrder = expectSteps('timers (immediate)', ['timer', 'immediate', 'timer-created-in-timer']);
setTimeout(() => {
  immediateOrder('timer');
  setTimeout(() => immediateOrder('timer-created-in-timer'), 0);
  setImmediate(() => immediateOrder('immediate'));
}, 0);

// An interval repeats until cleared.
const intervalOrder = expectSteps('timers (interval)', ['interval-1', 'interval-2', 'interval-3']);
let ticks = 0;
const interval = setInterval(() => {
  intervalOrder(`interval-${++ticks}`);
  if (ticks === 3) clearInterval(interval);
}, 6);

// A timer created inside a timer callback, then the promise forms.
const promiseOrder = expectSteps('timers (promises)', ['nested-timeout', 'promise-sleep', 'promise-immediate']);
setTimeout(() => {
  setTimeout(async () => {
    promiseOrder('nested-timeout');
    await sleep(5);
    promiseOrder('promise-sleep');
    await nextImmediate();
    promiseOrder('promise-immediate');
  }, 20);
}, 70);

// An unreferenced timer does not keep the process alive, so it never fires.
setTimeout(() => dueOrder('unref-timer-ran'), 60000).unref();
