// Safe storage: unavailable while the main script first runs, then texts round-trip through buffers whose key
// file is the owner's alone; what is not a cipher text of ours throws the module's Errors, never TypeErrors.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { app, safeStorage } = require('kestrane');
const check = require('../browser_road/support/check')('safe_storage');

const userData = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrane-safe-storage-'));
app.setPath('userData', userData);
app.setPath('sessionData', userData);

function thrownBy(call) {
  try {
    call();
  } catch (error) {
    return error;
  }
  return undefined;
}

function expectError(call, length, what) {
  const error = thrownBy(call);
  check.expect(error instanceof Error && !(error instanceof TypeError) && error.message.length === length,
               `${what}: threw ${error} instead of an Error of ${length} characters`);
}

// The component does not exist yet while the main script first runs, and the application is not ready.
check.expect(safeStorage.isEncryptionAvailable() === false, 'available before the main script ended');
expectError(() => safeStorage.encryptString('early'), 46, 'encrypt before ready');
expectError(() => safeStorage.decryptString(Buffer.from('v10abc')), 46, 'decrypt before ready');

app.whenReady().then(() => {
  check.expect(safeStorage.isEncryptionAvailable() === true, 'not available once ready');
  for (const text of ['', 'secret', 'caf\u00e9 \u20ac \u{1f511}', 'x'.repeat(70000)]) {
    const cipherText = safeStorage.encryptString(text);
    check.expect(Buffer.isBuffer(cipherText) && cipherText.subarray(0, 3).toString() === 'v11',
                 `cipher text of ${text.length} characters is ${cipherText}`);
    check.expect(!cipherText.includes(Buffer.from(text)) || text === '', 'the cipher text holds the text');
    check.expect(safeStorage.decryptString(cipherText) === text, `a text of ${text.length} characters came back changed`);
  }
  const keyFile = path.join(userData, 'safe-storage-key');
  check.expect((fs.statSync(keyFile).mode & 0o777) === 0o600, `key file mode ${fs.statSync(keyFile).mode.toString(8)}`);

  // An empty buffer is the empty text, without a version tag.
  check.expect(safeStorage.decryptString(Buffer.alloc(0)) === '', 'empty buffer');
  const cipherText = safeStorage.encryptString('kept');
  const changed = Buffer.from(cipherText);
  changed[changed.length - 1] ^= 1;
  const cases = [
    [() => safeStorage.decryptString('v10 a text, not a buffer'), 61, 'a text'],
    [() => safeStorage.decryptString(undefined), 61, 'nothing'],
    [() => safeStorage.decryptString(new ArrayBuffer(8)), 61, 'an array buffer, not a view of one'],
    [() => safeStorage.decryptString({ length: 3, 0: 0x76 }), 61, 'an object like a buffer'],
    [() => safeStorage.decryptString(Buffer.from('v1')), 120, 'two bytes'],
    [() => safeStorage.decryptString(Buffer.concat([Buffer.from('x'), cipherText])), 120, 'v10 later than the start'],
    [() => safeStorage.decryptString(Buffer.from('v12abcdefghijklmnopqrstuvwxyz0123')), 120, 'another version'],
    // A v10 buffer reaches the component, which authenticates the tag: this one was made as v11.
    [() => safeStorage.decryptString(Buffer.concat([Buffer.from('v10'), cipherText.subarray(3)])), 76, 'v10'],
    [() => safeStorage.decryptString(changed), 76, 'a changed cipher text'],
  ];
  for (const [call, length, what] of cases) expectError(call, length, what);
  const notText = thrownBy(() => safeStorage.encryptString(Symbol('no text')));
  check.expect(notText instanceof TypeError, `encrypting a symbol threw ${notText}`);

  // The plain-text switch changes nothing.
  for (const flag of [true, false]) {
    check.expect(safeStorage.setUsePlainTextEncryption(flag) === undefined, 'the switch answered something');
    check.expect(safeStorage.decryptString(safeStorage.encryptString('still')) === 'still', `after switch ${flag}`);
    check.expect(safeStorage.encryptString('still').subarray(0, 3).toString() === 'v11', `plain text after ${flag}`);
  }
  check.expect(thrownBy(() => safeStorage.setUsePlainTextEncryption()) instanceof TypeError,
               'the switch without a flag');
  fs.rmSync(userData, { recursive: true, force: true });
  check.pass();
});
