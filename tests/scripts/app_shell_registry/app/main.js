// URL protocols and login items on the simulated registry. REGISTRY_RUN=first registers; REGISTRY_RUN=second
// (a later process on the same state folder) finds the registrations and removes them.
'use strict';

const path = require('path');
const { app, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('app_shell_registry');

const kClasses = 'Software\\Classes\\';
const kRun = 'Software\\Microsoft\\Windows\\CurrentVersion\\Run';
const kApproved = 'Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run';
const kCommand = (scheme) => `${kClasses}${scheme}\\shell\\open\\command`;

function firstRun() {
  // Reading the login items before anything was set makes no key.
  const before = app.getLoginItemSettings();
  check.expect(before.openAtLogin === false && before.launchItems.length === 0, `before: ${JSON.stringify(before)}`);
  check.expect(!testControls.registryKeyExists('HKCU', kRun), 'reading the login items made the Run key');

  check.expect(app.setAsDefaultProtocolClient('kestrane-test', process.execPath, ['--x']), 'set answered false');
  check.expect(!app.setAsDefaultProtocolClient(''), 'an empty scheme was set');
  const command = testControls.registryValue('HKCU', kCommand('kestrane-test'), '');
  check.expect(command && command.text === `"${process.execPath}" "--x" -- "%1"`,
               `stored command: ${JSON.stringify(command)}`);
  check.expect(testControls.registryValue('HKCR', `kestrane-test`, 'URL Protocol').text === '',
               'the merged classes root does not show the marker');
  // An argument with a quote and backslashes reads back as written.
  check.expect(app.setAsDefaultProtocolClient('kestrane-quote', process.execPath, ['a"b\\', 'c d']), 'quote set');
  check.expect(app.isDefaultProtocolClient('kestrane-quote', process.execPath, ['a"b\\', 'c d']), 'quote test');
  check.expect(!app.isDefaultProtocolClient('kestrane-quote', process.execPath, ['a"b', 'c d']), 'quote differs');
  check.expect(testControls.registryValue('HKCU', kCommand('kestrane-quote'), '').text ===
               `"${process.execPath}" "a\\"b\\\\" "c d" -- "%1"`, 'the quote is not escaped');

  app.setLoginItemSettings({ openAtLogin: true, enabled: false, path: '/opt/My App/app', args: ['--hidden'] });
  check.expect(testControls.registryValue('HKCU', kRun, app.getName()).text === '"/opt/My App/app" --hidden',
               `Run value: ${JSON.stringify(testControls.registryValue('HKCU', kRun, app.getName()))}`);
  check.expect(JSON.stringify(testControls.registryValue('HKCU', kApproved, app.getName()).bytes) ===
               JSON.stringify([3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]), 'approval bytes');
}

// Which application handles a scheme: the registered command's program, its friendly name, its icon.
async function handlerQueries() {
  const exeName = path.basename(process.execPath);
  check.expect(app.getApplicationNameForProtocol('kestrane-test://open') === exeName,
               `handler name: ${app.getApplicationNameForProtocol('kestrane-test://open')}`);
  check.expect(app.getApplicationNameForProtocol('kestrane-none://open') === '', 'an unregistered scheme has a name');
  testControls.writeRegistryText('HKCU', `${kClasses}Applications\\${exeName}`, 'FriendlyAppName', 'Kestrane Runtime');
  const info = await app.getApplicationInfoForProtocol('kestrane-test://open');
  check.expect(Object.keys(info).join() === 'path,name,icon' && info.path === process.execPath &&
               info.name === 'Kestrane Runtime' && info.icon.getSize().width === 48,
               `handler info: ${JSON.stringify(info)}`);
  try {
    await app.getApplicationInfoForProtocol('kestrane-none://open');
    check.fail('an unregistered scheme has a handler');
  } catch (error) {
    check.expect(error.message === 'Unable to retrieve installation path to app', `rejected with ${error}`);
  }
}

function secondRun() {
  const testCases = [[['--x'], true], [[], false], [['--y'], false]];
  for (const [args, expected] of testCases) {
    check.expect(app.isDefaultProtocolClient('kestrane-test', process.execPath, args) === expected,
                 `test with ${JSON.stringify(args)} is not ${expected}`);
  }
  check.expect(app.isDefaultProtocolClient('kestrane-quote', process.execPath, ['a"b\\', 'c d']), 'quote, second run');

  const settings = app.getLoginItemSettings({ path: '/opt/My App/app', args: ['--hidden'] });
  check.expect(settings.launchItems.length === 1 && settings.executableWillLaunchAtLogin === false,
               `settings: ${JSON.stringify(settings)}`);
  const [item] = settings.launchItems;
  check.expect(item.name === app.getName() && item.path === '/opt/My App/app' &&
               JSON.stringify(item.args) === '["--hidden"]' && item.enabled === false && item.scope === 'user',
               `item: ${JSON.stringify(item)}`);
  app.setLoginItemSettings({ openAtLogin: false });
  check.expect(testControls.registryValue('HKCU', kRun, app.getName()) === null, 'the Run value stays');

  // Another program's registration is left alone.
  check.expect(testControls.writeRegistryText('HKCU', kCommand('kestrane-other'), '', '"C:\\other.exe" "%1"'), 'seed');
  check.expect(app.removeAsDefaultProtocolClient('kestrane-other', process.execPath, ['--x']), 'remove other');
  check.expect(testControls.registryValue('HKCU', kCommand('kestrane-other'), '').text === '"C:\\other.exe" "%1"',
               'another program\'s command was touched');

  check.expect(app.removeAsDefaultProtocolClient('kestrane-test', process.execPath, ['--x']), 'remove answered false');
  check.expect(!testControls.registryKeyExists('HKCU', `${kClasses}kestrane-test`), 'the protocol key stays');
  check.expect(!app.isDefaultProtocolClient('kestrane-test', process.execPath, ['--x']), 'still the client');
  // Nothing registered: nothing to remove.
  check.expect(app.removeAsDefaultProtocolClient('kestrane-none'), 'removing nothing answered false');
}

app.whenReady().then(async () => {
  if (process.env.REGISTRY_RUN === 'first') {
    firstRun();
    await handlerQueries();
  } else {
    secondRun();
  }
  check.pass();
});
