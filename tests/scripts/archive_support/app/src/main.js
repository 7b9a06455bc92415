// The fixture application's entry: a sub-folder's script that reaches every kind of module the loader finds.
'use strict';

const math = require('./lib/math');
const lib = require('./lib');
const config = require('../data/config.json');
const leftpad = require('leftpad');
const withExports = require('withexports');
const extra = require('withexports/extra');

module.exports = {
  sum: math.add(2, 3),
  libName: lib.name,
  configured: config.greeting,
  padded: leftpad('7', 3),
  exported: withExports.kind,
  extra: extra.kind,
  filename: __filename,
  dirname: __dirname,
};

if (require.main === module) {
  const expected = { sum: 5, libName: 'lib-index', configured: 'hello', padded: '007', exported: 'entry', extra: 'extra' };
  for (const [key, value] of Object.entries(expected)) {
    if (module.exports[key] !== value) {
      console.error(`main.js: ${key} is ${module.exports[key]}, not ${value}`);
      process.exit(3);
    }
  }
  // A descriptor on a packed file is one on a temporary copy of it, which the process must not leave behind.
  const fs = require('fs');
  fs.closeSync(fs.openSync(require('path').join(__dirname, '../data/config.json'), 'r'));
  // The last argument is the exit code. The main process runs until its application ends; a plain script
  // runtime ends when its script is done.
  const code = Number(process.argv.at(-1)) || 0;
  if (process.type === 'browser') require('kestrane').app.exit(code);
  else process.exitCode = code;
}
