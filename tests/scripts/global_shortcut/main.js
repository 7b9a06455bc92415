// Global shortcuts: refused before ready; afterwards a press runs its callback once, a refusal keeps what was
// there, and register-all undoes only what its own call added.
'use strict';

const { app, globalShortcut, testControls } = require('kestrane');
const check = require('../browser_road/support/check')('global_shortcut');

function thrownBy(call) {
  try {
    call();
  } catch (error) {
    return error;
  }
  return undefined;
}

const pressed = [];
const recorder = (name) => () => pressed.push(name);

// Before ready: every changing method throws the 53-character Error; the query answers false.
for (const [what, call] of [
  ['register', () => globalShortcut.register('Ctrl+A', recorder('early'))],
  ['registerAll', () => globalShortcut.registerAll(['Ctrl+A'], recorder('early'))],
  ['unregister', () => globalShortcut.unregister('Ctrl+A')],
  ['unregisterAll', () => globalShortcut.unregisterAll()],
]) {
  const error = thrownBy(call);
  check.expect(error instanceof Error && error.message.length === 53, `${what} before ready: ${error}`);
}
check.expect(globalShortcut.isRegistered('Ctrl+A') === false, 'registered before ready');

app.whenReady().then(() => {
  check.expect(globalShortcut.register('Ctrl+Shift+K', recorder('k')) === true, 'register');
  check.expect(globalShortcut.isRegistered('Control+Shift+K'), 'the same accelerator in other words');
  check.expect(testControls.pressAccelerator('Ctrl+Shift+K') === true, 'the press was not heard');
  check.expectSteps(pressed.splice(0), ['k']);

  // A second registration is refused by the listener; the first callback stays.
  check.expect(globalShortcut.register('Ctrl+Shift+K', recorder('again')) === false, 'a second registration');
  testControls.pressAccelerator('Ctrl+Shift+K');
  check.expectSteps(pressed.splice(0), ['k']);

  // Register-all with its third accelerator taken elsewhere: the first two are freed, the earlier one stays.
  testControls.setAcceleratorTaken('Alt+3', true);
  check.expect(globalShortcut.registerAll(['Alt+1', 'Alt+2', 'Alt+3'], recorder('all')) === false, 'register-all');
  for (const accelerator of ['Alt+1', 'Alt+2', 'Alt+3']) {
    check.expect(!globalShortcut.isRegistered(accelerator), `${accelerator} is still registered`);
    check.expect(testControls.pressAccelerator(accelerator) === false, `${accelerator} still reaches the listener`);
  }
  check.expect(globalShortcut.isRegistered('Ctrl+Shift+K'), 'the earlier registration went');
  check.expect(globalShortcut.registerAll([], recorder('none')) === true, 'an empty register-all');
  testControls.setAcceleratorTaken('Alt+3', false);
  check.expect(globalShortcut.registerAll(['Alt+1', 'Alt+2'], recorder('all')) === true, 'register-all');
  testControls.pressAccelerator('Alt+2');
  check.expectSteps(pressed.splice(0), ['all']);

  // A callback that unregisters its own accelerator runs to its end; later presses reach nobody.
  globalShortcut.register('F5', () => {
    globalShortcut.unregister('F5');
    pressed.push('f5 ran to its end');
  });
  testControls.pressAccelerator('F5');
  check.expect(testControls.pressAccelerator('F5') === false, 'F5 still registered');
  check.expectSteps(pressed.splice(0), ['f5 ran to its end']);

  // Unregistering what was never registered is nothing; wrong arguments are the argument TypeError.
  globalShortcut.unregister('F9');
  for (const [what, call] of [
    ['an unparsable accelerator', () => globalShortcut.register('Ctrl+Nothing', recorder('x'))],
    ['a callback that is no function', () => globalShortcut.register('F6', 'no function')],
    ['a list that is no array', () => globalShortcut.registerAll('F6', recorder('x'))],
    ['a list with a bad entry', () => globalShortcut.registerAll(['F6', 7], recorder('x'))],
  ]) {
    check.expect(thrownBy(call) instanceof TypeError, `${what} did not throw a TypeError`);
  }
  check.expect(!globalShortcut.isRegistered('F6'), 'F6 was registered by a refused call');

  globalShortcut.unregisterAll();
  for (const accelerator of ['Ctrl+Shift+K', 'Alt+1', 'Alt+2']) {
    check.expect(testControls.pressAccelerator(accelerator) === false, `${accelerator} survived unregister-all`);
  }
  check.expectSteps(pressed, []);
  check.pass();
});
