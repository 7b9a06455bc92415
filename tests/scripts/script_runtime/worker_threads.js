// Worker threads: a worker from this file and one from source text, messages both ways, shared memory, and
// the exit code of a worker that fails.
'use strict';
const assert = require('assert');
const { Worker, isMainThread, parentPort, workerData } = require('worker_threads');

if (!isMainThread) {
  const shared = new Int32Array(workerData.buffer);
  parentPort.on('message', (n) => {
    Atomics.add(shared, 0, n);
    parentPort.postMessage(n * n);
    if (n === 3) parentPort.close();
  });
  return;
}

const step = require('./expect_steps')('worker_threads', ['file-worker', 'eval-worker', 'failing-worker']);

const buffer = new SharedArrayBuffer(4);
const worker = new Worker(__filename, { workerData: { buffer } });
const squares = [];
worker.on('message', (square) => squares.push(square));
worker.on('error', (error) => { throw error; });
worker.on('exit', (code) => {
  assert.strictEqual(code, 0, `the file worker ended with ${code}`);
  assert.deepStrictEqual(squares, [1, 4, 9], 'messages from the worker');
  assert.strictEqual(new Int32Array(buffer)[0], 6, 'the worker did not write the shared memory');
  step('file-worker');

  const evalWorker = new Worker("require('worker_threads').parentPort.postMessage(require('os').EOL.length + 40)",
                                { eval: true });
  evalWorker.once('message', (value) => {
    assert.strictEqual(value, 41, 'message from the eval worker');
    step('eval-worker');
    const failing = new Worker("process.exitCode = 1; throw new Error('worker failure');", { eval: true });
    failing.on('error', (error) => assert.match(error.message, /worker failure/, 'error of the failing worker'));
    failing.on('exit', (code) => {
      assert.strictEqual(code, 1, `the failing worker ended with ${code}`);
      step('failing-worker');
    });
  });
});
for (const n of [1, 2, 3]) worker.postMessage(n);
