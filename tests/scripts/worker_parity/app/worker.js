// The worker side of main.js: what it does is chosen by its workerData.
'use strict';

const path = require('path');
const { isMainThread, parentPort, workerData, Worker } = require('worker_threads');

const relative = (text) => String(text).split(__dirname).join('<app>').split(process.execPath).join('<exec>');

// What a worker sees of its own process and scope. Globals are listed as the script runtime's test harness
// checks them for leaks: the global object's own names.
function report() {
  return {
    globals: Object.getOwnPropertyNames(globalThis).sort(),
    argv: process.argv.map(relative),
    execArgv: process.execArgv,
    eval: process._eval === undefined ? 'none' : 'code',
    main: require.main === undefined ? 'none' : relative(require.main.filename),
  };
}
module.exports = { report };

if (!isMainThread) {
  switch (workerData) {
    case 'report':
      parentPort.postMessage(report());
      break;
    case 'env':
      process.env.PARITY_CHILD = 'child';
      parentPort.postMessage({ parent: process.env.PARITY_PARENT, number: process.env.NUMBER ?? 'none' });
      break;
    case 'stdio':
      process.stdout.write('to stdout\n');
      console.error('to stderr');
      process.stdin.setEncoding('utf8');
      process.stdin.on('data', (text) => parentPort.postMessage({ stdin: text }));
      break;
    case 'exit':
      process.on('exit', (code) => parentPort.postMessage({ exiting: code }));
      process.exit(3);
      break;
    case 'exitCode':
      process.exitCode = 5;
      break;
    case 'throw':
      throw new RangeError('from the worker');
    case 'nested': {
      const inner = new Worker(__filename, { workerData: 'report' });
      inner.on('message', (message) => parentPort.postMessage({ inner: message.argv, globals: message.globals.length }));
      inner.on('exit', (code) => parentPort.postMessage({ innerExit: code }));
      break;
    }
  }
}
