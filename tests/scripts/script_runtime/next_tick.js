// process.nextTick runs before promise reactions and microtasks; both drain completely before the event
// loop moves on, also when they queue more of themselves.
'use strict';
const step = require('./expect_steps')('next_tick', [
  'sync-end', 'tick-1', 'tick-2', 'tick-from-tick', 'promise-1', 'microtask-1', 'promise-from-promise',
  'tick-from-promise', 'timeout', 'timeout-tick', 'timeout-promise', 'immediate', 'immediate-tick',
]);

// The immediate is queued from the timeout: a zero timeout and an immediate queued by the main script run in
// either order, depending on how much of the timer's millisecond has passed when the loop starts.
setTimeout(() => {
  step('timeout');
  process.nextTick(() => step('timeout-tick'));
  Promise.resolve().then(() => step('timeout-promise'));
  setImmediate(() => {
    step('immediate');
    process.nextTick(() => step('immediate-tick'));
  });
}, 0);
Promise.resolve().then(() => {
  step('promise-1');
  process.nextTick(() => step('tick-from-promise'));
  Promise.resolve().then(() => step('promise-from-promise'));
});
queueMicrotask(() => step('microtask-1'));
process.nextTick(() => {
  step('tick-1');
  process.nextTick(() => step('tick-from-tick'));
});
process.nextTick(() => step('tick-2'));
step('sync-end');
