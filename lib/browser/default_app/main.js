// The runtime's default application, started when no application ships in the resources folder: it runs
// the application named on the command line, a folder or an "app.pelk" archive holding a package.json.
//
//   kestrane path/to/app [arguments for the application...]

'use strict';

const path = require('path');
const Module = require('module');
const { app } = require('kestrane');

const kUsage = `Usage: kestrane <application folder or app.pelk> [arguments...]

Runs the application: its package.json names the main script ("main", index.js when absent), the
application's name ("name") and version ("version").
`;

function fail(message) {
  process.stderr.write(`${message}\n`);
  app.exit(1);
}

// The loader's own JSON reader, which skips a leading byte-order mark as the loader's package reader does
// (a byte-order mark is not JSON). A script's first require('fs') makes the script runtime build the module's
// import facade, which loads every part of the module it exports (streams among them): the application pays
// for that only if it uses the module itself.
function readJson(filePath) {
  const record = { exports: undefined };
  Module._extensions['.json'](record, filePath);
  return record.exports;
}

function runApplication(requestedPath) {
  const applicationPath = path.resolve(requestedPath);
  const packagePath = path.join(applicationPath, 'package.json');
  let packageJson;
  try {
    packageJson = readJson(packagePath);
  } catch (error) {
    const reason = error.code === 'ENOENT' || error.code === 'ENOTDIR' ? 'no package.json there' : error.message;
    return fail(`kestrane: cannot start the application at ${applicationPath}: ${reason}`);
  }
  if (typeof packageJson.name === 'string' && packageJson.name !== '') app.setName(packageJson.name);
  if (typeof packageJson.version === 'string' && packageJson.version !== '') app.setVersion(packageJson.version);
  app.setAppPath(applicationPath);
  const mainPath = path.resolve(applicationPath, typeof packageJson.main === 'string' ? packageJson.main : 'index.js');
  Module._load(mainPath, null, /* isMain */ true);
}

// The first argument that is not a switch names the application; switches before it are the runtime's.
const requested = process.argv.slice(1).find((argument) => !argument.startsWith('-'));
if (requested === undefined) {
  process.stderr.write(kUsage);
  app.exit(1);
} else {
  runApplication(requested);
}
