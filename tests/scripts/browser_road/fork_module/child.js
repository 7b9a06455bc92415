// The forked module: answers each message with the next count and ends with code 7 when told to.
'use strict';

if (typeof process.send !== 'function') {
  console.error('child.js: no IPC channel');
  process.exit(2);
}
process.on('message', (message) => {
  if (message === 'done') {
    process.exitCode = 7;
    process.disconnect();
    return;
  }
  process.send({ count: message.count + 1, argument: process.argv[2] });
});
