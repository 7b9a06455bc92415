// Exiting while the main script loads (before the main loop is set up) ends the process at once with the
// code: nothing after the call runs, no event is emitted.
'use strict';

const { app } = require('kestrane');

app.on('quit', () => console.log('unexpected quit event'));
app.on('ready', () => console.log('unexpected ready event'));
console.log('exiting early with 5');
app.exit(5);
// Not reached; if it were, the code would be wrong.
app.exit(1);
