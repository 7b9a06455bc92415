// The application quits while every system module holds something: screens and the pinned power monitor with
// events posted but not yet run, a held wake lock, a registered shortcut, a forced theme with its update
// queued. The process must end cleanly (the sanitizer build checks that nothing is reached after it is gone).
'use strict';

const kestrane = require('kestrane');
const check = require('../browser_road/support/check')('system_teardown');

const { app, globalShortcut, nativeTheme, powerMonitor, powerSaveBlocker, systemPreferences, testControls } = kestrane;

app.whenReady().then(() => {
  const { screen } = kestrane;
  let heard = 0;
  for (const emitter of [screen, powerMonitor, nativeTheme, systemPreferences]) {
    for (const name of ['display-added', 'lock-screen', 'updated', 'accent-color-changed']) {
      emitter.on(name, () => { heard += 1; });
    }
  }
  powerSaveBlocker.start('prevent-display-sleep');
  check.expect(globalShortcut.register('Ctrl+Alt+T', () => {}), 'register');
  // Each posts an event that has not run when the application quits.
  testControls.addDisplay({ x: 1920, y: 0, width: 1280, height: 1024 }, 1);
  testControls.changeSession(7, 1);
  nativeTheme.themeSource = 'dark';
  testControls.suspendMachine(['window']);
  check.expect(heard === 0, `${heard} events before the quit`);
  check.pass();
});
