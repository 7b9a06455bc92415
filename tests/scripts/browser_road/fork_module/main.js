// Forks a module, exchanges ten messages with it over the IPC channel and waits for its exit code; the same
// script runs as the main process's application and in a plain script runtime, with the same outcome.
'use strict';

const { fork } = require('child_process');
const path = require('path');

function finish(code) {
  if (process.type === 'browser') require('kestrane').app.exit(code);
  else process.exitCode = code;
}

const child = fork(path.join(__dirname, 'child.js'), ['from-parent']);
const replies = [];
child.on('message', (message) => {
  replies.push(message);
  if (replies.length < 10) child.send({ count: replies.length });
  else child.send('done');
});
child.on('exit', (code, signal) => {
  const expected = Array.from({ length: 10 }, (_, i) => ({ count: i + 1, argument: 'from-parent' }));
  const same = JSON.stringify(replies) === JSON.stringify(expected) && code === 7 && signal === null;
  if (!same) console.error(`fork_module: child ended with ${code}/${signal} after ${JSON.stringify(replies)}`);
  finish(same ? 0 : 1);
});
child.send({ count: 0 });
