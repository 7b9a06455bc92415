// Quitting with three live children: each gives one exit event with 0 while the application shuts down, and
// the application exits with 0. The events are written to standard output, which run.sh reads.
'use strict';

const fs = require('fs');
const path = require('path');
const { app, utilityProcess } = require('kestrane');
const { once } = require('../support/child_process_helpers');

const kChild = path.join(__dirname, '..', 'support', 'child.js');

async function main() {
  await app.whenReady();
  const children = [0, 1, 2].map(() => utilityProcess.fork(kChild));
  await Promise.all(children.map((child) => once(child, 'spawn')));
  children.forEach((child, index) => {
    child.on('exit', (code) => fs.writeSync(1, `child ${index} exit ${code}\n`));
  });
  app.quit();
}

main().catch((error) => {
  console.error(error.stack);
  app.exit(1);
});
