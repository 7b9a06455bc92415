// The push-notifications object is one event emitter for the process, with nothing of its own: loading the
// module again gives the same object, and listeners are kept but never called here.
'use strict';

const { EventEmitter } = require('events');
const kestrane = require('kestrane');
const check = require('../browser_road/support/check')('push_notifications');

const { pushNotifications } = kestrane;
check.expect(typeof pushNotifications === 'object' && pushNotifications !== null, `export is ${pushNotifications}`);
check.expect(pushNotifications instanceof EventEmitter, 'not an event emitter');
check.expect(Object.getOwnPropertyNames(pushNotifications).length === 0 ||
             Object.getOwnPropertyNames(pushNotifications).every((name) => name.startsWith('_')),
             `own members ${Object.getOwnPropertyNames(pushNotifications)}`);
check.expect(Object.getOwnPropertyNames(Object.getPrototypeOf(pushNotifications)).join() === 'constructor',
             `class members ${Object.getOwnPropertyNames(Object.getPrototypeOf(pushNotifications))}`);

let calls = 0;
pushNotifications.on('registration-token-changed', () => { calls += 1; });
check.expect(pushNotifications.listenerCount('registration-token-changed') === 1, 'the listener was not kept');

kestrane.app.whenReady().then(() => {
  check.expect(require('kestrane').pushNotifications === pushNotifications, 'a second object after ready');
  setTimeout(() => {
    check.expect(calls === 0, `a listener was called ${calls} times`);
    check.pass();
  }, 50);
});
