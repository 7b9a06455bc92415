// Starts workers the ways an application does and prints what each reports, one line per worker; every path
// is printed relative to the application's folder, so that the output is the same wherever it runs from.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { Worker } = require('worker_threads');

const root = path.join(__dirname, '..');
const relative = (text) => String(text).split(root).join('<app>');

function run(label, filename, options) {
  return new Promise((resolve) => {
    const worker = new Worker(filename, options);
    const messages = [];
    worker.on('message', (message) => messages.push(message));
    worker.on('error', (error) => messages.push({ error: error.code, message: relative(error.message.split('\n')[0]) }));
    worker.on('exit', (code) => {
      console.log(`${label}: exit ${code} ${relative(JSON.stringify(messages))}`);
      resolve();
    });
  });
}

(async () => {
  await run('file', path.join(__dirname, 'worker.js'), { workerData: { nested: true }, argv: ['one'] });
  await run('relative', `./${path.relative(process.cwd(), path.join(__dirname, 'worker.js'))}`, { workerData: {} });
  await run('url', pathToFileURL(path.join(__dirname, 'worker.js')), { workerData: {} });
  await run('eval', `
    const { parentPort, workerData } = require('worker_threads');
    parentPort.postMessage({ counter: require(workerData + '/node_modules/counter').next(),
                             text: require('fs').readFileSync(workerData + '/data/words.txt', 'utf8').trim() });
  `, { eval: true, workerData: root });
  await run('missing', path.join(__dirname, 'missing.js'));
  await run('throwing', path.join(__dirname, 'lib', 'throws.js'));
  if (process.type === 'browser') require('kestrane').app.quit();
})();
