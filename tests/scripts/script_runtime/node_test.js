// The script runtime's test module: tests, subtests and hooks run and report, and a failing test makes the
// run (here a child process of this runtime) end with a non-zero code.
'use strict';
const assert = require('assert');
const { spawnSync } = require('child_process');
const test = require('node:test');

if (process.argv[2] === 'failing') {
  test('a test that fails', () => assert.strictEqual(1, 2));
  return;
}

const seen = [];
test('synchronous test', () => { seen.push('sync'); });
test('asynchronous test', async () => {
  await new Promise((resolve) => setTimeout(resolve, 5));
  seen.push('async');
});
test('test with subtests', async (t) => {
  t.beforeEach(() => seen.push('beforeEach'));
  await t.test('first subtest', () => seen.push('sub-1'));
  await t.test('second subtest', () => seen.push('sub-2'));
});
test('skipped test', { skip: true }, () => { seen.push('skipped-ran'); });
test('a failing run ends with a non-zero code', () => {
  const child = spawnSync(process.execPath, [__filename, 'failing'], { encoding: 'utf8' });
  assert.notStrictEqual(child.status, 0, `the failing test run ended with code 0:\n${child.stdout}`);
  assert.match(child.stdout, /not ok 1 - a test that fails/, `the failure was not reported:\n${child.stdout}`);
});
test('every test body ran, in order', () => {
  assert.deepStrictEqual(seen, ['sync', 'async', 'beforeEach', 'sub-1', 'beforeEach', 'sub-2']);
});
