// Awaiting the ready promise and quitting: the life-cycle events come in their order, the quit event carries
// the exit code 0, and the application ends with it.
'use strict';

const { app } = require('kestrane');
const check = require('../browser_road/support/check')('app_quit_after_ready');

// The public module is one object, known to the module resolution by its name.
check.expect(require('kestrane') === require('kestrane'), 'require(\'kestrane\') gave two objects');
check.expect(require.resolve('kestrane') === 'kestrane', `kestrane resolves to ${require.resolve('kestrane')}`);

const seen = [];
for (const name of ['will-finish-launching', 'ready', 'before-quit', 'will-quit', 'quit']) {
  app.on(name, (event, ...values) => {
    check.expect(typeof event.preventDefault === 'function', `${name} came without an event object`);
    seen.push(values.length ? `${name}(${JSON.stringify(values[0])})` : name);
  });
}
app.on('quit', () => {
  check.expectSteps(seen, ['will-finish-launching', 'ready({})', 'before-quit', 'will-quit', 'quit(0)']);
  console.log('app_quit_after_ready: ok');
});

(async () => {
  check.expect(!app.isReady(), 'ready while the main script runs');
  await app.whenReady();
  check.expect(app.isReady(), 'not ready once the ready promise resolved');
  app.quit();
})();
