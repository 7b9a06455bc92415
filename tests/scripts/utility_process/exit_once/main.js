// One hundred children that exit with -1, ten at a time: each gives exactly one exit event, always with -1
// (the child's own exit notice and the engine's end report give the same code).
'use strict';

const path = require('path');
const { app, utilityProcess } = require('kestrane');
const check = require('../../browser_road/support/check')('utility_process.exit_once');
const { once } = require('../support/child_process_helpers');

const kChild = path.join(__dirname, '..', 'support', 'child.js');
const kChildren = 100;
const kAtOnce = 10;

async function runOne() {
  const child = utilityProcess.fork(kChild);
  const exits = [];
  child.on('exit', (code) => exits.push(code));
  await once(child, 'spawn');
  child.postMessage({ command: 'exit', code: -1 });
  await once(child, 'exit');
  return exits;
}

async function main() {
  await app.whenReady();
  const all = [];
  for (let started = 0; started < kChildren; started += kAtOnce) {
    all.push(...(await Promise.all(Array.from({ length: kAtOnce }, runOne))));
  }
  // Late second reports, were there any, arrive now.
  await new Promise((resolve) => setTimeout(resolve, 500));
  const wrong = all.filter((exits) => exits.length !== 1 || exits[0] !== -1);
  check.expect(wrong.length === 0, `children with other exit events: ${JSON.stringify(wrong.slice(0, 5))}`);
  check.pass();
}

main().catch((error) => check.fail(error.stack));
