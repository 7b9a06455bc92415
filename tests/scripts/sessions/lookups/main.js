// The session module: its exports, its refusals before the application is ready, the partition rules (one
// object per profile, announced once), the profiles' folders, and sessionForPath's answers, whose refused
// paths give null and a warning each while the run still ends with code 0.
'use strict';

const fs = require('fs');
const path = require('path');
const { app, session, webContents } = require('kestrane');
const check = require('../../browser_road/support/check')('sessions_lookups');

function throws(action, test, what) {
  try {
    action();
  } catch (error) {
    return check.expect(test(error), `${what}: threw ${error && error.name}: ${error && error.message}`);
  }
  return check.fail(`${what}: did not throw`);
}

check.expect(JSON.stringify(Object.keys(session)) === '["BrowsingSession","sessionForPartition","sessionForPath"]',
             `exports ${JSON.stringify(Object.keys(session))}`);
const { BrowsingSession, sessionForPartition, sessionForPath } = session;

// Before ready: the readiness refusal, but a bad first argument is refused by its conversion first.
let notReady = '';
throws(() => sessionForPartition(''), (error) => (notReady = error.message).includes('ready'), 'early lookup');
throws(() => sessionForPath('/tmp'), (error) => error.message === notReady, 'early folder lookup');
throws(() => sessionForPartition(5), (error) => error instanceof TypeError, 'early lookup by a number');
throws(() => new BrowsingSession(), (error) => error instanceof Error && error.message.includes('new'), 'new');
// The binding layer's receiver error names the class; it is raised before the arguments are looked at.
for (const member of ['isOnDisk', 'changeUserAgent']) {
  throws(() => BrowsingSession.prototype[member].call({}),
         (error) => error instanceof Error && error.message.includes('BrowsingSession'), `${member} of a plain object`);
}

const added = [];
app.on('session-added', (...args) => added.push(args));
const warnings = [];
process.on('warning', (warning) => warnings.push(warning.message));

app.whenReady().then(async () => {
  const sessionData = app.getPath('sessionData');
  const byDefault = sessionForPartition('');
  check.expect(byDefault instanceof BrowsingSession, 'the default session is a BrowsingSession');
  check.expect(sessionForPartition('persist:') === byDefault, "'persist:' is the default session");
  const work = sessionForPartition('persist:Work', { cacheEnabled: false });
  const workInMemory = sessionForPartition('Work');
  check.expect(work !== workInMemory && work !== byDefault, 'persist:Work and Work are two sessions');
  check.expect(sessionForPartition('persist:Work', { cacheEnabled: true }) === work, 'a later lookup, the same');
  const shouting = sessionForPartition('PERSIST:x');
  check.expect(!shouting.isOnDisk() && shouting.dataFolder === null, 'PERSIST:x is in memory');
  const dots = sessionForPartition('persist:../x');
  check.expect(added.length === 5 && added.every((args) => args.length === 1), `session-added ${added.length}`);
  check.expect(added.map((args) => args[0]).join() === [byDefault, work, workInMemory, shouting, dots].join() &&
               added[1][0] === work && added[2][0] === workInMemory, 'each session announced with itself');

  // Folders.
  const folders = [
    [byDefault, sessionData],
    [work, path.join(sessionData, 'Partitions', 'Work')],
    [dots, path.join(sessionData, 'Partitions', '%2E%2E%2Fx')],
    [workInMemory, null],
  ];
  for (const [each, folder] of folders) {
    check.expect(each.dataFolder === folder && each.readDataFolder() === folder && each.isOnDisk() === (folder !== null),
                 `folder ${each.dataFolder}, expected ${folder}`);
  }
  check.expect(fs.statSync(work.dataFolder).isDirectory(), 'a profile on disk has its folder');
  check.expect(!fs.existsSync(path.join(sessionData, 'x')), 'no folder left the partitions folder');

  // Inside the run's own user-data folder, which the test's wrapper removes with what the profiles wrote.
  const root = fs.mkdtempSync(path.join(app.getPath('userData'), 'lookups-'));
  const own = path.join(root, 'own');
  fs.symlinkSync(own, path.join(root, 'link'));
  const byPath = sessionForPath(own);
  check.expect(byPath instanceof BrowsingSession && fs.statSync(own).isDirectory(), 'a folder session, its folder made');
  check.expect(sessionForPath(own + '/') === byPath && sessionForPath(path.join(root, 'link')) === byPath &&
               sessionForPath(path.join(root, 'own', '..', 'own')) === byPath, 'one session per folder');
  check.expect(byPath.dataFolder === fs.realpathSync(own), `the folder session's folder ${byPath.dataFolder}`);
  check.expect(sessionForPath(sessionData) === byDefault, 'the session-data folder is the default session');
  check.expect(sessionForPath(path.join(sessionData, 'Partitions', 'Work')) === work, "a partition's folder");
  const countBefore = added.length;
  for (const refused of ['', null, 'rel']) {
    check.expect(sessionForPath(refused) === null, `sessionForPath(${JSON.stringify(refused)})`);
  }
  check.expect(added.length === countBefore, 'no session for a refused path');

  // A page made with a partition reports the session of its profile.
  const page = check.keep(new webContents.WebContents({ partition: 'persist:Work' }));
  check.expect(page.session === work, "the page's session is its profile's");
  const other = check.keep(new webContents.WebContents({ session: workInMemory }));
  check.expect(other.session === workInMemory, 'a page given a session');

  await new Promise((resolve) => setImmediate(resolve));
  check.expect(warnings.length === 3 && warnings.every((text) => text.includes('sessionForPath')),
               `warnings ${JSON.stringify(warnings)}`);
  check.pass();
});
