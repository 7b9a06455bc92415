// The create function's options: the four errors (through fork too, which passes values on unchanged) start no
// child; an empty environment inherits this process's, a non-empty one is the child's whole environment; the
// working directory and the script runtime's arguments reach the child; only "pipe" pipes a stream (its
// letter case counts), and with three pipes the stdout and stderr events come before spawn. Piped streams are
// streams from the creation on, and what the child writes before anyone listens is kept.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { app, utilityProcess, testControls: controls } = require('kestrane');
const check = require('../../browser_road/support/check')('utility_process.create_options');
const { once, ask } = require('../support/child_process_helpers');

const kChild = path.join(__dirname, '..', 'support', 'child.js');

const kRefusedCreations = [
  { name: 'no argument', make: () => utilityProcess.start(), message: 'Options must be an object.' },
  { name: 'a number', make: () => utilityProcess.start(5), message: 'Options must be an object.' },
  { name: 'args [1]', make: () => utilityProcess.start({ modulePath: kChild, args: [1] }),
    message: 'Invalid value for args' },
  { name: 'fork args [1]', make: () => utilityProcess.fork(kChild, [1]), message: 'Invalid value for args' },
  { name: 'env {A: 1}', make: () => utilityProcess.fork(kChild, [], { env: { A: 1 } }),
    message: 'Invalid value for env' },
  { name: 'env not an object', make: () => utilityProcess.fork(kChild, [], { env: 'A=1' }),
    message: 'Invalid value for env' },
  { name: 'execArgv [1]', make: () => utilityProcess.fork(kChild, [], { execArgv: [1] }),
    message: 'Invalid value for execArgv' },
];

async function describe(options) {
  const child = utilityProcess.fork(kChild, [], options);
  await once(child, 'spawn');
  const described = await ask(child, { command: 'describe' });
  child.kill();
  await once(child, 'exit');
  return described;
}

async function stdioEvents(stdio) {
  const child = utilityProcess.fork(kChild, [], { stdio });
  const events = [];
  for (const name of ['stdout', 'stderr', 'spawn']) child.on(name, () => events.push(name));
  await once(child, 'spawn');
  const streams = { stdout: child.stdout !== null, stderr: child.stderr !== null };
  const logged = child.stdout ? new Promise((resolve) => child.stdout.once('data', (chunk) => resolve(`${chunk}`))) : null;
  await ask(child, { command: 'log', text: 'line' });
  const out = logged ? await logged : null;
  child.kill();
  await once(child, 'exit');
  return { events, streams, out };
}

async function readBeforeListening() {
  const child = utilityProcess.fork(kChild, [], { stdio: ['ignore', 'pipe', 'pipe'] });
  const streams = [child.stdout, child.stderr].map((stream) => stream !== null && typeof stream.on === 'function');
  await once(child, 'spawn');
  await ask(child, { command: 'log', text: 'early' });
  const read = (stream) => new Promise((resolve) => stream.once('data', (chunk) => resolve(`${chunk}`)));
  const output = await Promise.all([read(child.stdout), read(child.stderr)]);
  child.kill();
  await once(child, 'exit');
  return { streams, output };
}

async function main() {
  await app.whenReady();
  const servicesBefore = controls.listServices().length;
  for (const { name, make, message } of kRefusedCreations) {
    let error;
    try {
      make();
    } catch (caught) {
      error = caught;
    }
    check.expect(error && error.message === message, `${name}: ${error ? error.message : 'nothing thrown'}`);
  }
  check.expect(controls.listServices().length === servicesBefore, 'a refused creation started a child');

  process.env.UTILITY_INHERITED = 'yes';
  const inherited = await describe({ env: {} });
  check.expect(inherited.env.UTILITY_INHERITED === 'yes', 'an empty environment is inherited');
  const replaced = await describe({ env: { X: '1' } });
  check.expect(JSON.stringify(replaced.env) === '{"X":"1"}', `the whole environment ${JSON.stringify(replaced.env)}`);

  const folder = fs.realpathSync(fs.mkdtempSync(path.join(os.tmpdir(), 'utility-cwd-')));
  const moved = await describe({ cwd: folder, execArgv: ['--expose-gc'] });
  fs.rmSync(folder, { recursive: true, force: true });
  check.expect(moved.cwd === folder, `cwd ${moved.cwd}`);
  check.expect(JSON.stringify(moved.execArgv) === '["--expose-gc"]', `execArgv ${JSON.stringify(moved.execArgv)}`);

  const piped = await stdioEvents(['pipe', 'pipe', 'pipe']);
  check.expectSteps(piped.events, ['stdout', 'stderr', 'spawn']);
  check.expect(piped.out === 'line\n', `stdout read ${JSON.stringify(piped.out)}`);
  const upperCase = await stdioEvents(['ignore', 'PIPE', 'Pipe']);
  check.expectSteps(upperCase.events, ['spawn']);
  check.expect(!upperCase.streams.stdout && !upperCase.streams.stderr, 'PIPE made a stream');
  const early = await readBeforeListening();
  check.expect(early.streams.every(Boolean), `streams at the creation: ${JSON.stringify(early.streams)}`);
  check.expect(JSON.stringify(early.output) === '["early\\n","err:early\\n"]',
               `read after the child wrote: ${JSON.stringify(early.output)}`);
  check.pass();
}

main().catch((error) => check.fail(error.stack));
