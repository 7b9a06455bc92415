// Starts workers the ways Node's own tests do and prints what each reports, one block per worker, paths
// relative to this folder: the output must be the same under `node` and under the script runtime, from a folder
// or a packed archive, with or without an archive open before (a path inside one in PARITY_OPEN_ARCHIVE), and as
// an application folder's main script.
'use strict';

const fs = require('fs');
const path = require('path');
const { Worker, SHARE_ENV } = require('worker_threads');

const here = __dirname;
const relative = (text) => String(text).split(here).join('<app>').split(process.execPath).join('<exec>');
if (process.env.PARITY_OPEN_ARCHIVE) fs.readFileSync(process.env.PARITY_OPEN_ARCHIVE);

function run(label, filename, options, drive) {
  return new Promise((resolve) => {
    const worker = new Worker(filename, options);
    const lines = [];
    worker.on('message', (message) => {
      // A report reads best one member a line.
      if (message === null || typeof message !== 'object' || Array.isArray(message)) message = { message };
      for (const [key, value] of Object.entries(message)) lines.push(`${key} ${relative(JSON.stringify(value))}`);
    });
    worker.on('error', (error) => lines.push(`error ${error.name} ${relative(error.message.split('\n')[0])}`));
    const read = (stream, name) => stream?.setEncoding('utf8').on('data', (text) => lines.push(`${name} ${JSON.stringify(text)}`));
    read(options?.stdout ? worker.stdout : null, 'stdout');
    read(options?.stderr ? worker.stderr : null, 'stderr');
    drive?.(worker);
    worker.on('exit', (code) => {
      // Messages, output and errors travel on separate ports: their order between kinds is not Node's to keep.
      console.log(`${label}: exit ${code}`);
      for (const line of lines.sort()) console.log(`  ${line}`);
      resolve();
    });
  });
}

const worker = path.join(here, 'worker.js');
(async () => {
  await run('file', worker, { workerData: 'report' });
  await run('file with argv', worker, { workerData: 'report', argv: ['one', 2] });
  // A worker's own options, also those that name the switch the archive support needs, and arguments behind "--".
  for (const execArgv of [[], ['--no-warnings', '--pending-deprecation'], ['--expose-internals'],
                          ['--no-expose-internals'], ['--pending-deprecation', '--', 'after']]) {
    await run(`file with execArgv ${JSON.stringify(execArgv)}`, worker, { workerData: 'report', execArgv });
  }
  await run('eval', `require('worker_threads').parentPort.postMessage(require(${JSON.stringify(worker)}).report())`,
            { eval: true });
  await run('eval with execArgv', `require('worker_threads').parentPort.postMessage(process.execArgv)`,
            { eval: true, execArgv: ['--no-warnings'] });

  process.env.PARITY_PARENT = 'parent';
  await run('env copied', worker, { workerData: 'env' });
  console.log(`  parent sees ${process.env.PARITY_CHILD}`);
  await run('env shared', worker, { workerData: 'env', env: SHARE_ENV });
  console.log(`  parent sees ${process.env.PARITY_CHILD}`);
  delete process.env.PARITY_CHILD;
  await run('env given', worker, { workerData: 'env', env: { PARITY_PARENT: 'given', NUMBER: 7 } });

  await run('stdio', worker, { workerData: 'stdio', stdin: true, stdout: true, stderr: true }, (started) => {
    started.stdin.end('from the parent\n');
  });
  await run('exit code', worker, { workerData: 'exit' });
  await run('exitCode', worker, { workerData: 'exitCode' });
  await run('throws', worker, { workerData: 'throw' });
  await run('nested', worker, { workerData: 'nested' });
  if (process.type === 'browser') require('kestrane').app.quit();
})();
