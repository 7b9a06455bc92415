// A main script that throws at its top level while the error is handled, by an 'uncaughtException' listener
// or by the capture callback (argv[2]: "listener" or "capture"): the handler sees the error, timers still fire,
// 'exit' sees code 0 and the process ends with it, as in the script runtime's own main.
'use strict';

const mode = process.argv[2];
const seen = [];
const handle = (error) => seen.push(`handled ${error.message}`);
if (mode === 'listener') process.on('uncaughtException', handle);
else if (mode === 'capture') process.setUncaughtExceptionCaptureCallback(handle);
else throw new Error(`unknown mode ${mode}`);

setTimeout(() => seen.push('timer'), 0);
process.on('exit', (code) => {
  const expected = ['handled thrown on purpose', 'timer'];
  if (code !== 0 || JSON.stringify(seen) !== JSON.stringify(expected)) {
    console.error(`uncaught_handled.js: exit code ${code}, saw ${JSON.stringify(seen)}`);
    process.exitCode = 3;
  }
});
throw new Error('thrown on purpose');
