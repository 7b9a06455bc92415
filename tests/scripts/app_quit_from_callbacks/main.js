// Quitting from each kind of callback the ready listeners may schedule (argv's last entry names the kind):
// the application ends at once. The ready event and the ready promise come while the event loop may already
// be waiting, so a timer or an immediate started there must cut that wait short; run without the collector's
// periodic timer, a wait that nothing cuts short lasts until the test's time limit.
'use strict';

const fs = require('fs');
const { app } = require('kestrane');
const check = require('../browser_road/support/check')('app_quit_from_callbacks');

const quitFrom = {
  'immediate': (quit) => setImmediate(quit),
  'timeout': (quit) => setTimeout(quit, 0),
  'promise': (quit) => Promise.resolve().then(quit),
  'next-tick': (quit) => process.nextTick(quit),
  'fs': (quit) => fs.stat(__filename, (error) => (error ? check.fail(error.message) : quit())),
  'timeout-chain': (quit) => setTimeout(() => setImmediate(() => setTimeout(quit, 1)), 0),
};

const [readyFrom, kind] = process.argv.at(-1).split(':');
const schedule = quitFrom[kind];
if (!schedule) throw new Error(`unknown callback kind ${kind}`);

let quitEvents = 0;
app.on('quit', (event, exitCode) => {
  quitEvents += 1;
  check.expect(quitEvents === 1 && exitCode === 0, `quit event ${quitEvents} with ${exitCode}`);
});
const quit = () => check.pass();
if (readyFrom === 'event') {
  app.on('ready', () => schedule(quit));
} else if (readyFrom === 'promise') {
  app.whenReady().then(() => schedule(quit));
} else {
  throw new Error(`unknown ready notice ${readyFrom}`);
}
