// Exiting with a code once the application is ready and its main loop runs: the application ends with that
// code, the quit event carries it, and neither before-quit nor will-quit is emitted. (An exit inside the
// ready reactions, before the main loop is set up, would end the process at once, without the quit event.)
'use strict';

const { app } = require('kestrane');

// Any other code than 7 fails the test.
app.on('before-quit', () => { console.log('unexpected before-quit'); app.exit(1); });
app.on('will-quit', () => { console.log('unexpected will-quit'); app.exit(1); });
app.on('quit', (event, code) => console.log(`quit event with ${code}`));

app.whenReady().then(() => setTimeout(() => app.exit(7), 0));
