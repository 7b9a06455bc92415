// A module's script side is made when application code first reads it: an application that never updates
// itself does not load the script runtime's network stack, which the auto-updater's script side needs. Once
// read, the script side is the one object every read gives. Every other name is read from its native module on
// first use too, and is then an ordinary property, as if set at once.
'use strict';

const kestrane = require('kestrane');
const check = require('../support/check')('browser_road.script_sides_on_first_use');

const kNetworkModules = ['http', 'https', 'net', 'tls', 'crypto'];
const loadedNetworkModules = () =>
  kNetworkModules.filter((name) => process.moduleLoadList.includes(`NativeModule ${name}`));

const { app } = kestrane;
app.whenReady().then(() => {
  check.expect(loadedNetworkModules().length === 0, `loaded before any use: ${loadedNetworkModules()}`);
  const names = Object.keys(kestrane);
  for (const name of ['autoUpdater', 'desktopCapturer']) {
    check.expect(names.includes(name), `require('kestrane') does not list ${name}: ${names}`);
  }

  const { autoUpdater, desktopCapturer } = kestrane;
  check.expect(typeof autoUpdater.setFeedURL === 'function', 'the auto-updater has no setFeedURL');
  check.expect(typeof autoUpdater.on === 'function', 'the auto-updater is no event emitter');
  check.expect(typeof desktopCapturer.getSources === 'function', 'the desktop capturer has no getSources');
  check.expect(kestrane.autoUpdater === autoUpdater, 'a second read made another auto-updater');
  check.expect(kestrane.desktopCapturer === desktopCapturer, 'a second read made another desktop capturer');
  // The auto-updater's script side did load them: the first check above saw what it claims to.
  check.expect(loadedNetworkModules().includes('https'), 'reading the auto-updater did not load https');

  // Names read from their module: the same value every read, an ordinary property from the first read on, and
  // one set before any read keeps what was set.
  for (const name of ['BrowserWindow', 'webFrameMain', 'nativeImage', 'shell']) {
    const first = kestrane[name];
    check.expect(first !== undefined && kestrane[name] === first, `${name} changes between reads`);
    const { value, writable, enumerable, configurable } = Object.getOwnPropertyDescriptor(kestrane, name);
    check.expect(value === first && writable && enumerable && configurable, `${name} is no ordinary property`);
  }
  const replacement = {};
  kestrane.printing = replacement;
  check.expect(kestrane.printing === replacement, 'a name set before its first read lost what was set');
  check.pass();
});
