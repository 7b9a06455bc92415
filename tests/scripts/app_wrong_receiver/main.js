// A member of the app object called on an object of another class throws the argument error for argument 0;
// nothing of the member runs.
'use strict';

const { app } = require('kestrane');
const check = require('../browser_road/support/check')('app_wrong_receiver');

const kReceiverError = 'Illegal invocation: receiver of the method is not an instance of App';
const calls = {
  getPath: () => app.getPath.call({}, 'temp'),
  setAppPath: () => app.setAppPath.call(Object.create(app), '/elsewhere'),
  isPackaged: () => Object.getOwnPropertyDescriptor(app, 'isPackaged').get.call(new Map()),
};
for (const [member, call] of Object.entries(calls)) {
  try {
    call();
    check.fail(`${member} ran on a receiver of another class`);
  } catch (error) {
    check.expect(error.message === kReceiverError, `${member} threw ${error}`);
  }
}
check.expect(app.getAppPath() !== '/elsewhere', 'the app path changed');
app.whenReady().then(() => check.pass());
