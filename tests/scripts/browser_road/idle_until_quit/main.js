// Creates no work at all: start-up still ends (the application becomes ready) and the process then keeps
// running, with nothing scheduled, until it is told to go (the test's runner sends SIGTERM).
'use strict';

const { app } = require('kestrane');

app.on('ready', () => console.log('ready'));
