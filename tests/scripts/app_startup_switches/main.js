// Switches on the right side of readiness: the GPU and sandbox switches only before the application is ready,
// accessibility only after it. Run with --no-sandbox given twice.
'use strict';

const { app, commandLine } = require('kestrane');
const check = require('../browser_road/support/check')('app_startup_switches');

function expectThrows(call, message) {
  try {
    call();
  } catch (error) {
    check.expect(error instanceof Error && error.message === message, `threw ${error} instead of "${message}"`);
    return;
  }
  check.fail(`no error, expected "${message}"`);
}

expectThrows(() => app.setAccessibilitySupportEnabled(true),
             'app.setAccessibilitySupportEnabled() can only be called after app is ready');
check.expect(!app.isAccessibilitySupportEnabled(), 'accessibility is on before anything asked for it');

check.expect(commandLine.hasSwitch('no-sandbox'), 'the test runs without --no-sandbox');
app.enableSandbox();
// Every copy of the disabling switch goes.
check.expect(!commandLine.hasSwitch('no-sandbox') && commandLine.hasSwitch('enable-sandbox'),
             'enableSandbox left --no-sandbox or added no --enable-sandbox');

const statusBefore = app.getGPUFeatureStatus();
check.expect(Object.values(statusBefore).length > 0 &&
             Object.values(statusBefore).every((state) => state.startsWith('unavailable_')),
             `GPU features before the switch: ${JSON.stringify(statusBefore)}`);
app.disableHardwareAcceleration();
app.disableDomainBlockingFor3DAPIs();

app.whenReady().then(async () => {
  const status = app.getGPUFeatureStatus();
  check.expect(Object.keys(status).join() === Object.keys(statusBefore).join() &&
               Object.values(status).every((state) => state.startsWith('disabled_')),
               `GPU features after the switch: ${JSON.stringify(status)}`);

  for (const [call, message] of [
    [() => app.disableHardwareAcceleration(), 'app.disableHardwareAcceleration() can only be called before app is ready'],
    [() => app.disableDomainBlockingFor3DAPIs(), 'app.disableDomainBlockingFor3DAPIs() can only be called before app is ready'],
    [() => app.enableSandbox(), 'app.enableSandbox() can only be called before app is ready'],
  ]) {
    expectThrows(call, message);
  }

  // No GPU information while GPU access is not allowed.
  try {
    await app.getGPUInfo('basic');
    check.fail('GPU information with hardware acceleration disabled');
  } catch (error) {
    check.expect(error.message ===
                 'GPU access not allowed. Reason: GPU access is disabled through the hardware-acceleration switch.',
                 `rejected with ${error}`);
  }

  const seen = [];
  app.on('accessibility-support-changed', (event, enabled) => seen.push(enabled));
  app.setAccessibilitySupportEnabled(true);
  check.expect(app.isAccessibilitySupportEnabled(), 'accessibility is off after switching it on');
  app.setAccessibilitySupportEnabled(false);
  check.expect(!app.isAccessibilitySupportEnabled(), 'accessibility is on after switching it off');
  check.expectSteps(seen, [true, false]);
  check.pass();
});
