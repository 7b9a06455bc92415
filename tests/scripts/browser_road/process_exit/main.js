// process.exit() in the main process exits the application with its code, once the main loop runs as an
// orderly shut-down; the script stops at the call.
'use strict';

const { app } = require('kestrane');

app.on('ready', () => {
  setTimeout(() => {
    console.log('exiting with 4');
    process.exit(4);
    app.exit(99);  // not reached: the script stops at process.exit()
  }, 0);
});
