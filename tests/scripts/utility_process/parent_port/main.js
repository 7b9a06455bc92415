// The child's parent port: messages posted before the child starts its port arrive in order once it does, and
// pause holds later ones until the next start; ports arrive as an array in transfer order (empty without
// any); the child's answers arrive with the value alone; the child's public module has the parent port and
// none of the main process's modules.
'use strict';

const path = require('path');
const { app, utilityProcess, openChannel } = require('kestrane');
const check = require('../../browser_road/support/check')('utility_process.parent_port');
const { once, ask } = require('../support/child_process_helpers');

const kChild = path.join(__dirname, '..', 'support', 'child.js');

function collect(child, count) {
  return new Promise((resolve) => {
    const answers = [];
    child.on('message', function onMessage(...values) {
      answers.push(values);
      if (answers.length === count) {
        child.off('message', onMessage);
        resolve(answers);
      }
    });
  });
}

async function main() {
  await app.whenReady();
  const child = utilityProcess.fork(kChild, ['late']);
  const early = collect(child, 3);
  for (const value of [1, 2, 3]) child.postMessage({ command: 'echo', value });
  const answers = await early;
  check.expect(answers.every((values) => values.length === 1), 'a message event carries the value alone');
  check.expectSteps(answers.map(([answer]) => answer.echo), [1, 2, 3]);

  const held = collect(child, 2);
  child.postMessage({ command: 'pause' });
  child.postMessage({ command: 'echo', value: 'held' });
  const [[paused], [afterPause]] = await held;
  check.expect(paused.paused === true, 'pause answered');
  check.expect(afterPause.echo === 'held' && afterPause.resumedSincePause === true,
               `a message after pause came before start: ${JSON.stringify(afterPause)}`);

  const first = openChannel();
  const second = openChannel();
  const two = await ask(child, { command: 'countPorts' }, [first.portB, second.portB]);
  check.expect(two.portCount === 2 && two.portsAreArray, `two ports: ${JSON.stringify(two)}`);
  const none = await ask(child, { command: 'countPorts' }, []);
  check.expect(none.portCount === 0 && none.portsAreArray, `no ports: ${JSON.stringify(none)}`);

  let transferError;
  try {
    child.postMessage({ command: 'countPorts' }, undefined);
  } catch (error) {
    transferError = error;
  }
  check.expect(transferError instanceof TypeError && transferError.message === 'Transfer lists hold ports.',
               `an undefined transfer list: ${transferError}`);

  const described = await ask(child, { command: 'describe' });
  check.expect(described.publicNames.includes('parentPort'), `public names ${described.publicNames}`);
  check.expect(!described.publicNames.includes('app') && !described.publicNames.includes('utilityProcess'),
               `the main process's modules in a utility process: ${described.publicNames}`);
  check.pass();
}

main().catch((error) => check.fail(error.stack));
