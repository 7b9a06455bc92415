// The power monitor: one event per change of state whichever source tells it, the window's news from a later
// task, the session's news only for this process's session, the thermal news with a detail object alone.
'use strict';

const fs = require('fs');
const { app, powerMonitor, testControls } = require('kestrane');
const check = require('../browser_road/support/check')('power_monitor');

const seen = [];
const names = ['on-battery', 'on-ac', 'suspend', 'resume', 'lock-screen', 'unlock-screen'];
for (const name of names) {
  powerMonitor.on(name, (event, ...rest) => {
    check.expect(typeof event.preventDefault === 'function' && rest.length === 0, `${name} values`);
    seen.push(name);
  });
}
powerMonitor.on('thermal-state-change', (...values) => seen.push(`thermal ${JSON.stringify(values)}`));
powerMonitor.on('speed-limit-change', (...values) => seen.push(`speed ${JSON.stringify(values)}`));

function take() {
  return seen.splice(0, seen.length);
}

function thrownBy(call) {
  try {
    call();
  } catch (error) {
    return error;
  }
  return undefined;
}

// The real answer: mains or USB online is not battery; a discharging battery is.
function onBatteryFromSupplies() {
  const root = '/sys/class/power_supply';
  let discharging = false;
  for (const name of fs.existsSync(root) ? fs.readdirSync(root) : []) {
    const read = (file) => { try { return fs.readFileSync(`${root}/${name}/${file}`, 'utf8').trim(); } catch { return ''; } };
    if ((read('type') === 'Mains' || read('type') === 'USB') && read('online') === '1') return false;
    if (read('type') === 'Battery' && read('status') === 'Discharging') discharging = true;
  }
  return discharging;
}

app.whenReady().then(() => {
  check.expect(powerMonitor.constructor.name === 'PowerMonitor', `class ${powerMonitor.constructor.name}`);
  check.expect(powerMonitor.isOnBatteryPower() === onBatteryFromSupplies(), 'on battery differs from the supplies');

  // A suspend both sources report is one event; the base library's comes at once, the window's would be posted.
  testControls.suspendMachine(['monitor', 'window']);
  check.expectSteps(take(), ['suspend']);
  testControls.runUntilIdle();
  check.expectSteps(take(), []);
  testControls.resumeMachine(['window', 'monitor']);
  check.expectSteps(take(), []);
  testControls.runUntilIdle();
  check.expectSteps(take(), ['resume']);
  // Broadcasts other than suspend and automatic resume say nothing; so does a resume without a suspend.
  for (const code of [0x7, 0xA, 0x12]) testControls.broadcastPower(code);
  testControls.runUntilIdle();
  check.expectSteps(take(), []);

  // Sessions: a lock of another session says nothing; of this one (session 1) one event.
  testControls.changeSession(7, 2);
  testControls.changeSession(7, 1);
  testControls.changeSession(8, 1);
  testControls.changeSession(9, 1);
  check.expectSteps(take(), []);
  testControls.runUntilIdle();
  check.expectSteps(take(), ['lock-screen', 'unlock-screen']);
  // A session id that cannot be read counts every change as this session's.
  testControls.setProcessSession(1, true);
  testControls.changeSession(7, 5);
  testControls.runUntilIdle();
  check.expectSteps(take(), ['lock-screen']);
  testControls.setProcessSession(1, false);

  testControls.changePowerSource(true);
  testControls.changePowerSource(false);
  check.expectSteps(take(), ['on-battery', 'on-ac']);
  check.expect(powerMonitor.isOnBatteryPower() === false, 'on battery after mains');

  testControls.changeThermalState(3);
  testControls.changeSpeedLimit(40);
  check.expectSteps(take(), ['thermal [{"state":"serious"}]', 'speed [{"limit":40}]']);
  check.expect(powerMonitor.getCurrentThermalState() === 'serious', 'thermal state');

  // Idle: a threshold above 0 gives a state, 0 or below a TypeError, a text the argument TypeError.
  testControls.setIdle(30, false);
  check.expect(powerMonitor.getSystemIdleTime() === 30, 'idle time');
  check.expect(powerMonitor.getSystemIdleState(60) === 'active' && powerMonitor.getSystemIdleState(1) === 'idle',
               'idle states');
  testControls.setIdle(0, true);
  check.expect(powerMonitor.getSystemIdleState(1) === 'locked', 'locked');
  for (const threshold of [0, -1, '5']) {
    const error = thrownBy(() => powerMonitor.getSystemIdleState(threshold));
    check.expect(error instanceof TypeError, `threshold ${JSON.stringify(threshold)}: ${error}`);
  }
  check.pass();
});
