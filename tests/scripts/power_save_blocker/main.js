// Power-save blockers share one wake lock of the device service: made on the first start, kept at the
// strongest type any active blocker asks for, requested while one is active, cancelled when the last stops and
// released when the object goes.
'use strict';

const { app, powerSaveBlocker, testControls } = require('kestrane');
const check = require('../browser_road/support/check')('power_save_blocker');

// What the device service saw since the last look, once the posted calls have run.
function journal() {
  testControls.runUntilIdle();
  return testControls.takeWakeLockJournal();
}

function lockState() {
  testControls.runUntilIdle();
  const locks = testControls.getWakeLocks();
  check.expect(locks.length === 1, `${locks.length} wake locks`);
  return locks[0];
}

// Nothing is made before the first start, and a stop with nothing started sends nothing.
check.expect(powerSaveBlocker.isStarted(0) === false, 'a blocker is started before any start');
check.expect(powerSaveBlocker.stop(0) === false, 'stop of nothing answered true');
check.expectSteps(journal(), []);

for (const wrong of ['Prevent-display-sleep', 'prevent-display', 1, undefined]) {
  let error;
  try {
    powerSaveBlocker.start(wrong);
  } catch (thrown) {
    error = thrown;
  }
  check.expect(error instanceof TypeError, `start(${String(wrong)}) threw ${error}`);
}
check.expectSteps(journal(), []);

const system = powerSaveBlocker.start('prevent-app-suspension');
const display = powerSaveBlocker.start('prevent-display-sleep');
check.expect(system === 0 && display === 1, `ids ${system} and ${display}`);
check.expectSteps(journal(), ['create 0', 'request', 'type 1']);
check.expect(lockState().requested && lockState().type === 1 && lockState().description === 'Kestrane',
             `lock ${JSON.stringify(lockState())}`);
check.expect(powerSaveBlocker.isStarted(0) && powerSaveBlocker.isStarted(1) && !powerSaveBlocker.isStarted(2),
             'started blockers');

check.expect(powerSaveBlocker.stop(display) === true, 'stop of the display blocker');
check.expectSteps(journal(), ['type 0']);
check.expect(powerSaveBlocker.stop(system) === true, 'stop of the system blocker');
check.expectSteps(journal(), ['cancel']);
check.expect(lockState().requested === false, 'the lock is still requested');
check.expect(powerSaveBlocker.stop(system) === false, 'a second stop answered true');
check.expectSteps(journal(), []);

// The display type first: the lock is made of type 0, changed, and only then requested, on the same lock.
const again = powerSaveBlocker.start('prevent-display-sleep');
check.expect(again === 2, `the next id is ${again}`);
check.expectSteps(journal(), ['type 1', 'request']);
check.expect(powerSaveBlocker.stop(again), 'stop of the last blocker');
// Of the type the lock has already: only a request.
const sameType = powerSaveBlocker.start('prevent-display-sleep');
check.expectSteps(journal(), ['cancel', 'request']);
powerSaveBlocker.stop(sameType);
check.expectSteps(journal(), ['cancel']);

// A method taken off the object needs its receiver.
let receiverError;
try {
  powerSaveBlocker.start.call({}, 'prevent-app-suspension');
} catch (thrown) {
  receiverError = thrown;
}
check.expect(receiverError instanceof Error && receiverError.message.endsWith('instance of PowerSaveBlocker'),
             `a wrong receiver threw ${receiverError}`);

app.whenReady().then(() => check.pass());
