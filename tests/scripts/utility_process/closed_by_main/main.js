// The main process ends a running child's service from its side (the engine's Shutdown, through the test
// controls): the child stops its script while the script still runs, ends with 0 and sends no exit notice, and
// the object reports exactly one exit, with 0.
'use strict';

const path = require('path');
const { app, utilityProcess, testControls: controls } = require('kestrane');
const check = require('../../browser_road/support/check')('utility_process.closed_by_main');
const { once, ask } = require('../support/child_process_helpers');

const kChild = path.join(__dirname, '..', 'support', 'child.js');

async function main() {
  await app.whenReady();
  const child = utilityProcess.fork(kChild);
  await once(child, 'spawn');
  await ask(child, { command: 'tick' });
  const pid = child.pid;
  const exits = [];
  child.on('exit', (code) => exits.push(code));
  check.expect(controls.shutDownService(pid) === true, 'the live child was not asked to end');
  const end = await controls.waitForServiceEnd(pid);
  check.expect(end.exitCode === 0, `the child ended with ${end.exitCode}`);
  await new Promise((resolve) => setTimeout(resolve, 300));
  check.expect(JSON.stringify(exits) === '[0]', `exit events ${JSON.stringify(exits)}`);
  check.pass();
}

main().catch((error) => check.fail(error.stack));
