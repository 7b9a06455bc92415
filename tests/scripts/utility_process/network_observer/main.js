// A child made with the authentication option has an observer of its requests, made with the object and told
// the child's own process id when the launch is reported; its one endpoint is held by the child's URL-loader
// factory, which lets go of it once the child has ended. A child made without the option (or with it false)
// has no observer at any time.
'use strict';

const path = require('path');
const { app, utilityProcess, testControls: controls } = require('kestrane');
const check = require('../../browser_road/support/check')('utility_process.network_observer');
const { once, ask } = require('../support/child_process_helpers');

const kChild = path.join(__dirname, '..', 'support', 'child.js');

const kCases = [
  { name: 'the option true', options: { handleAuthRequestsThroughMainProcess: true }, observed: true },
  { name: 'the option false', options: { handleAuthRequestsThroughMainProcess: false }, observed: false },
  { name: 'no options', options: undefined, observed: false },
];

// What the control tells of the child's observer, its keys in a fixed order.
function describeObserver(child) {
  const observer = controls.utilityNetworkObserver(child);
  return JSON.stringify(observer && { processId: observer.processId, endpoints: observer.endpoints });
}

// The factory goes once the tasks of the child's end have run; no particular number of them is promised.
async function observerReleased(child) {
  while (controls.utilityNetworkObserver(child).endpoints !== 0) {
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
}

async function run({ name, options, observed }) {
  const child = utilityProcess.fork(kChild, [], options);
  const before = describeObserver(child);
  check.expect(before === (observed ? '{"processId":0,"endpoints":1}' : 'null'),
               `${name}: before the launch the observer reads ${before}`);
  await once(child, 'spawn');
  const { pid } = await ask(child, { command: 'describe' });
  const running = describeObserver(child);
  check.expect(pid === child.pid && running === (observed ? `{"processId":${pid},"endpoints":1}` : 'null'),
               `${name}: with child ${pid} (pid property ${child.pid}) running the observer reads ${running}`);
  const exited = once(child, 'exit');
  child.postMessage({ command: 'exit', code: 0 });
  await exited;
  if (!observed) {
    check.expect(describeObserver(child) === 'null', `${name}: after the exit there is still no observer`);
    return;
  }
  await observerReleased(child);
  const after = describeObserver(child);
  check.expect(after === `{"processId":${pid},"endpoints":0}`, `${name}: after the exit the observer reads ${after}`);
}

async function main() {
  await app.whenReady();
  for (const entry of kCases) await run(entry);
  check.pass();
}

main().catch((error) => check.fail(error.stack));
