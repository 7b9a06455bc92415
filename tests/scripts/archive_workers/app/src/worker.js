// A worker from a packed file: its own require, fs and workers see inside the archive.
'use strict';

const fs = require('fs');
const path = require('path');
const { parentPort, workerData, isMainThread, Worker } = require('worker_threads');
const counter = require('counter');
const { double } = require('./lib/double');

const report = {
  isMainThread,
  file: path.basename(__filename),
  mainModule: require.main === module,
  argv: process.argv.slice(2),
  execArgv: process.execArgv,
  doubled: double(21),
  counted: [counter.next(), counter.next()],
  words: fs.readFileSync(path.join(__dirname, '..', 'data', 'words.txt'), 'utf8').trim(),
  listing: fs.readdirSync(path.join(__dirname, 'lib')).sort(),
};
if (!workerData.nested) {
  parentPort.postMessage(report);
} else {
  // A worker of a worker gets the support too.
  const inner = new Worker(__filename, { workerData: {} });
  inner.once('message', (innerReport) => parentPort.postMessage({ ...report, inner: innerReport.doubled }));
}
