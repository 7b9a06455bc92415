// In the plain script runtime the trash's answer comes from the worker pool with nothing else pending: the
// pending answer keeps the event loop running until the promise settles.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');

const shell = process._linkedBinding('kestrane_shell');
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrane-runtime-trash-'));
const file = path.join(root, 'lonely.txt');
fs.writeFileSync(file, 'x');
shell.trashItem(file).then(() => {
  if (fs.existsSync(file)) process.exit(3);
  console.log('trashed');
}, (error) => {
  console.error(error);
  process.exit(2);
});
process.on('exit', (code) => {
  if (code === 0 && fs.existsSync(file)) process.exitCode = 4;
  fs.rmSync(root, { recursive: true, force: true });
});
