// The script runtime's modules that the archive support stands in front of are loaded with their first use: when
// the main script starts (from a folder, through the runtime's packed default application), none is loaded yet,
// and the first use from the main process still reads inside the default application's archive.
'use strict';

const kNotLoadedAtStart = ['internal/fs/promises', 'internal/fs/dir', 'os', 'vm'];
const loadedAtStart = kNotLoadedAtStart.filter((id) => process.moduleLoadList.includes(`NativeModule ${id}`));

const fs = require('fs');
const path = require('path');
const kestrane = require('kestrane');
const check = require('../support/check')('browser_road.builtins_on_first_use');

kestrane.app.whenReady().then(async () => {
  check.expect(loadedAtStart.length === 0, `loaded before the main script: ${loadedAtStart}`);
  const archived = path.join(process.resourcesPath, 'default_app.pelk', 'package.json');
  const text = await require('fs/promises').readFile(archived, 'utf8');
  check.expect(text === fs.readFileSync(archived, 'utf8'), 'the promise form read another text');
  const dir = fs.opendirSync(path.join(process.resourcesPath, 'default_app.pelk'));
  const names = [];
  for (let entry = dir.readSync(); entry !== null; entry = dir.readSync()) names.push(entry.name);
  dir.closeSync();
  check.expect(names.includes('package.json'), `the opened directory lists ${names}`);
  check.pass();
});
