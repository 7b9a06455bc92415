// The native theme: a theme source forces dark or light colours over the simulated system's answer, and every
// change of the theme's dark answer or of the system's answers gives one update event, from a later task.
'use strict';

const { app, nativeTheme, testControls } = require('kestrane');
const check = require('../browser_road/support/check')('native_theme');

let updates = 0;
nativeTheme.on('updated', (event) => {
  check.expect(typeof event.preventDefault === 'function', 'no event object');
  updates += 1;
});

// The updates since the last look, once the posted tasks have run.
function takeUpdates() {
  testControls.runUntilIdle();
  const seen = updates;
  updates = 0;
  return seen;
}

function expectState(expected, what) {
  const state = {
    dark: nativeTheme.shouldUseDarkColors,
    source: nativeTheme.themeSource,
    forced: nativeTheme.inForcedColorsMode,
    transparency: nativeTheme.prefersReducedTransparency,
    contrast: nativeTheme.shouldUseIncreasedContrast,
    inverted: nativeTheme.prefersInvertedColorScheme,
  };
  for (const [key, value] of Object.entries(expected)) {
    check.expect(state[key] === value, `${what}: ${key} is ${state[key]} in ${JSON.stringify(state)}`);
  }
}

check.expect(nativeTheme.constructor.name === 'NativeTheme', `class ${nativeTheme.constructor.name}`);
expectState({ dark: false, source: 'system', forced: false, transparency: false, contrast: false, inverted: false },
            'at start');

app.whenReady().then(() => {
  // The system is light: "dark" flips the answer; the event follows the assignment, once.
  nativeTheme.themeSource = 'dark';
  check.expect(updates === 0, 'an update during the assignment');
  expectState({ dark: true, source: 'dark' }, 'dark');
  check.expect(takeUpdates() === 1, 'one update after "dark"');
  nativeTheme.themeSource = 'dark';
  check.expect(takeUpdates() === 0, 'an update for "dark" again');

  for (const wrong of ['Dark', 'DARK', '', 1, null]) {
    let error;
    try {
      nativeTheme.themeSource = wrong;
    } catch (thrown) {
      error = thrown;
    }
    check.expect(error instanceof TypeError, `source ${JSON.stringify(wrong)} threw ${error}`);
  }
  expectState({ dark: true, source: 'dark' }, 'after refused sources');
  check.expect(takeUpdates() === 0, 'an update for a refused source');

  nativeTheme.themeSource = 'system';
  expectState({ dark: false, source: 'system' }, 'system');
  check.expect(takeUpdates() === 1, 'one update after "system"');
  nativeTheme.themeSource = 'light';
  expectState({ dark: false, source: 'light' }, 'light');
  check.expect(takeUpdates() === 0, 'an update for "light" on a light system');

  // The system's answers: every change is an update, even one a forced source hides.
  testControls.changeSystemTheme({ darkColors: true });
  expectState({ dark: false, source: 'light' }, 'a dark system under "light"');
  check.expect(takeUpdates() === 1, 'one update for the system going dark');
  nativeTheme.themeSource = 'system';
  expectState({ dark: true }, 'a dark system');
  check.expect(takeUpdates() === 1, 'one update when the source gives the answer back');
  testControls.changeSystemTheme({ darkColors: true });
  check.expect(takeUpdates() === 0, 'an update for no change');

  testControls.changeSystemTheme({ forcedColors: true, reducedTransparency: true, contrast: 1, invertedColors: true });
  expectState({ forced: true, transparency: true, contrast: true, inverted: true }, 'every preference on');
  testControls.changeSystemTheme({ contrast: 2 });
  expectState({ contrast: false }, 'less contrast');
  check.expect(takeUpdates() === 2, 'one update per change');

  // The properties are read-only but the source; a getter off its object throws.
  let writeError;
  try {
    nativeTheme.shouldUseDarkColors = false;
  } catch (thrown) {
    writeError = thrown;
  }
  check.expect(writeError instanceof TypeError, `a write to a read-only property gave ${writeError}`);
  expectState({ dark: true }, 'after a write to a read-only property');
  const getter = (Object.getOwnPropertyDescriptor(nativeTheme, 'shouldUseDarkColors') ||
                  Object.getOwnPropertyDescriptor(Object.getPrototypeOf(nativeTheme), 'shouldUseDarkColors')).get;
  let receiverError;
  try {
    getter.call({});
  } catch (thrown) {
    receiverError = thrown;
  }
  check.expect(receiverError instanceof Error, `a getter off its object gave ${receiverError}`);
  check.pass();
});
