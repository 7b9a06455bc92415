// The application's main script throws at its top level and handles the error itself (argv's last entry:
// "listener", "monitor" with a listener, or "capture"): its handlers see the error, its timers still fire and
// the application goes on to be ready, as in any script runtime.
'use strict';

const { app } = require('kestrane');
const mode = process.argv.at(-1);
const seen = [];
const handle = (error) => seen.push(`handled ${error.message}`);
if (mode === 'listener') {
  process.on('uncaughtException', handle);
} else if (mode === 'monitor') {
  process.on('uncaughtExceptionMonitor', (error) => seen.push(`monitored ${error.message}`));
  process.on('uncaughtException', handle);
} else if (mode === 'capture') {
  process.setUncaughtExceptionCaptureCallback(handle);
} else {
  throw new Error(`unknown mode ${mode}`);
}

setTimeout(() => seen.push('timer'), 0);
app.whenReady().then(() => setTimeout(() => {
  const expected = [...(mode === 'monitor' ? ['monitored thrown on purpose'] : []), 'handled thrown on purpose', 'timer'];
  const same = JSON.stringify(seen) === JSON.stringify(expected);
  if (!same) console.error(`uncaught_handled: saw ${JSON.stringify(seen)}`);
  app.exit(same ? 0 : 3);
}, 0));
throw new Error('thrown on purpose');
