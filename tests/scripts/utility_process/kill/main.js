// Killing a child that runs a timer: kill() is true, then exactly one exit event with 137 (a kill never reads
// as a clean exit); a second child still answers afterwards, and the application then exits with 0 (the
// second child is shut down at quit).
'use strict';

const path = require('path');
const { app, utilityProcess } = require('kestrane');
const check = require('../../browser_road/support/check')('utility_process.kill');
const { once, ask } = require('../support/child_process_helpers');

const kChild = path.join(__dirname, '..', 'support', 'child.js');

async function main() {
  await app.whenReady();
  const victim = utilityProcess.fork(kChild);
  const survivor = utilityProcess.fork(kChild);
  await Promise.all([once(victim, 'spawn'), once(survivor, 'spawn')]);
  await ask(victim, { command: 'tick' });

  const exits = [];
  victim.on('exit', (code) => exits.push(code));
  check.expect(victim.kill() === true, 'kill of a running child');
  await once(victim, 'exit');
  await new Promise((resolve) => setTimeout(resolve, 300));
  check.expect(JSON.stringify(exits) === '[137]', `exit events ${JSON.stringify(exits)}`);
  check.expect(victim.kill() === false, 'a second kill');

  const answer = await ask(survivor, { command: 'echo', value: 'still here' });
  check.expect(answer.echo === 'still here', `the second child answered ${JSON.stringify(answer)}`);
  check.pass();
}

main().catch((error) => check.fail(error.stack));
