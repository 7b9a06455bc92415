// Programs inside application archives run from their disk path: the system starts only files on the disk.
// An unpacked program runs from the unpacked folder. A packed one runs from a link of its own to the temporary
// copy that its archive keeps, made executable (the copy is the runtime's own file): the archive's copies go
// when the process ends, and the link goes when the program ends. A program still running when this process
// ends keeps its link, the one file the runtime leaves in the temporary folder: it may still need it.
//
// Loading the child-process module costs every process start-up time that most never get back, so its
// functions are replaced when a script first loads it (the script runtime's loader compiles a built-in for
// scripts, `require` and `import` alike, through the built-in's compileForPublicLoader).
//
// Returns install(files), files being lib/archive/archive_files.js's object.

'use strict';

const fs = require('fs');
const path = require('path');
const { BuiltinModule } = require('internal/bootstrap/realm');

return function install(files) {
  // {file, release}: the path to start, and what to remove once the program has ended (null: nothing).
  function programOnDisk(file) {
    const located = files.locate(file);
    if (!located || located.inner === '') return { file, release: null };
    const record = files.fileRecord(located, 'spawn');
    const disk = files.diskPath(located, 'spawn');
    if (record.info.unpacked) return { file: disk, release: null };
    fs.chmodSync(disk, 0o755);
    const folder = fs.mkdtempSync(path.join(require('os').tmpdir(), 'kestrane-program-'));
    const program = path.join(folder, path.basename(record.inner));
    try {
      fs.linkSync(disk, program);
    } catch {
      // A file system without hard links: a copy of the copy does as well.
      fs.copyFileSync(disk, program);
      fs.chmodSync(program, 0o755);
    }
    let released = false;
    const release = () => {
      if (released) return;
      released = true;
      fs.rmSync(folder, { recursive: true, force: true });
    };
    return { file: program, release };
  }

  function replaceFunctions(childProcess) {
    for (const name of ['spawn', 'spawnSync', 'execFile', 'execFileSync']) {
      const previous = childProcess[name];
      const waits = name.endsWith('Sync');
      childProcess[name] = function (file, ...args) {
        const { file: program, release } = programOnDisk(file);
        if (!release) return Reflect.apply(previous, this, [program, ...args]);
        let child;
        try {
          child = Reflect.apply(previous, this, [program, ...args]);
        } catch (error) {
          release();
          throw error;
        }
        if (waits) {
          release();
        } else {
          child.once('exit', release);
          child.once('error', release);
        }
        return child;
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
