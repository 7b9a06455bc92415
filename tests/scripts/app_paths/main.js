// The path getter knows its names and answers absolute paths for each; an unknown name, a name in another
// case and a prefix of a name throw the getter's Error; the setter takes absolute paths only.
'use strict';

const os = require('os');
const path = require('path');
const { app } = require('kestrane');
const check = require('../browser_road/support/check')('app_paths');

const kNames = ['appCache', 'appData', 'assets', 'cache', 'crashDumps', 'desktop', 'documents', 'downloads',
  'engineState', 'exe', 'exeDir', 'home', 'logs', 'music', 'pictures', 'sessionData', 'temp', 'userData',
  'videos'];

function expectThrows(call, message) {
  try {
    call();
  } catch (error) {
    check.expect(error instanceof Error && error.message === message, `threw ${error} instead of "${message}"`);
    return;
  }
  check.fail(`no error, expected "${message}"`);
}

app.whenReady().then(() => {
  for (const name of kNames) {
    const value = app.getPath(name);
    check.expect(typeof value === 'string' && path.isAbsolute(value), `${name} is ${value}`);
  }
  check.expect(app.getPath('home') === os.homedir(), `home is ${app.getPath('home')}`);
  check.expect(app.getPath('exe') === process.execPath, `exe is ${app.getPath('exe')}`);
  check.expect(app.getPath('userData') === path.join(app.getPath('appData'), app.getName()),
               `userData is ${app.getPath('userData')}`);

  for (const name of ['nope', 'UserData', 'user', 'temp ']) expectThrows(() => app.getPath(name), `Failed to get '${name}' path`);
  expectThrows(() => app.setPath('userData', 'relative/data'), 'Path must be absolute');
  expectThrows(() => app.setPath('nope', os.tmpdir()), 'Failed to set path');

  const music = path.join(os.tmpdir(), 'kestrane-app-paths-music');
  app.setPath('music', music);
  check.expect(app.getPath('music') === music, `music is ${app.getPath('music')} after setting it`);
  check.pass();
});
