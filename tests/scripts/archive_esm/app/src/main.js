// The fixture's CommonJS entry: every ES-module case runs from src/entry.mjs, which it imports.
'use strict';

const path = require('path');
const root = path.resolve(__dirname, '..');
const shown = (text) => String(text).split(root).join('<root>');

let code;
try {
  require('./lib/greet.mjs');
} catch (error) {
  code = error.code;
}
console.log(`require of an ES module: ${code}`);

import('./entry.mjs')
  .then((entry) => entry.run(shown))
  .catch((error) => {
    console.log(`failed: ${shown(error.stack)}`);
    process.exitCode = 1;
  })
  .finally(() => {
    // As the main script of the runtime's main process, the application ends when it says so.
    if (process.type === 'browser') require('kestrane').app.quit();
  });
