// Promises and async functions, and the runtime's handling of a rejection nobody handles (in a child
// process, which must end with a non-zero code and the rejection's message).
'use strict';
const assert = require('assert');
const { spawnSync } = require('child_process');

if (process.argv[2] === 'unhandled-rejection') {
  Promise.reject(new Error('nobody handles this rejection'));
  setTimeout(() => console.log('unhandled rejection did not end the process'), 100);
  return;
}

const step = require('./expect_steps')('promises', [
  'sync-end', 'then-1', 'then-2', 'await-resolved', 'all', 'allSettled', 'caught', 'race', 'child-checked',
]);

Promise.resolve(1).then((v) => { step(`then-${v}`); return v + 1; }).then((v) => step(`then-${v}`));

(async () => {
  await null;
  await new Promise((resolve) => setTimeout(resolve, 2));
  step('await-resolved');
  const values = await Promise.all([1, Promise.resolve(2), new Promise((r) => setImmediate(() => r(3)))]);
  assert.deepStrictEqual(values, [1, 2, 3], 'Promise.all gave the wrong values');
  step('all');
  const settled = await Promise.allSettled([Promise.reject(new Error('x')), Promise.resolve('y')]);
  assert.deepStrictEqual(settled.map((s) => s.status), ['rejected', 'fulfilled'], 'allSettled statuses');
  step('allSettled');
  try {
    await (async () => { throw new TypeError('thrown in async'); })();
  } catch (error) {
    assert.ok(error instanceof TypeError, 'the caught error lost its class');
    step('caught');
  }
  const winner = await Promise.race([new Promise((r) => setTimeout(() => r('slow'), 50)), Promise.resolve('fast')]);
  assert.strictEqual(winner, 'fast', 'Promise.race picked the wrong promise');
  step('race');

  const child = spawnSync(process.execPath, [__filename, 'unhandled-rejection'], { encoding: 'utf8' });
  assert.notStrictEqual(child.status, 0, `an unhandled rejection must end the process with a non-zero code:\n${child.stdout}${child.stderr}`);
  assert.match(child.stderr, /nobody handles this rejection/, `the rejection's message is missing:\n${child.stderr}`);
  step('child-checked');
})();
step('sync-end');
