// Programs inside application archives run from their disk path: the system starts only files on the disk.
// An unpacked program runs from the unpacked folder; a packed one from the temporary copy that its archive
// keeps, made executable (the copy is the runtime's own file).
//
// Loading the child-process module costs every process start-up time that most never get back, so its
// functions are replaced when a script first loads it (the script runtime's loader compiles a built-in for
// scripts, `require` and `import` alike, through the built-in's compileForPublicLoader).
//
// Returns install(files), files being lib/archive/archive_files.js's object.

'use strict';

const fs = require('fs');
const { BuiltinModule } = require('internal/bootstrap/realm');

return function install(files) {
  function programOnDisk(file) {
    const located = files.locate(file);
    if (!located || located.inner === '') return file;
    const record = files.fileRecord(located, 'spawn');
    const disk = files.diskPath(located, 'spawn');
    if (!record.info.unpacked) fs.chmodSync(disk, 0o755);
    return disk;
  }

  function replaceFunctions(childProcess) {
    for (const name of ['spawn', 'spawnSync', 'execFile', 'execFileSync']) {
      const previous = childProcess[name];
      childProcess[name] = function (file, ...args) {
        return Reflect.apply(previous, this, [programOnDisk(file), ...args]);
      };
    }
  }

  const builtin = BuiltinModule.map.get('child_process');
  if (builtin.loaded) {
    replaceFunctions(builtin.exports);
    return;
  }
  // An own property in front of the prototype's method, removed on first use: the replaced functions are in
  // place before the script sees the module (and before its import facade copies them).
  builtin.compileForPublicLoader = function compileForPublicLoader() {
    delete this.compileForPublicLoader;
    replaceFunctions(this.compileForInternalLoader());
    return this.compileForPublicLoader();
  };
};
