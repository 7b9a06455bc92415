// Windows get the ids 1 and 2; the id lookup and the list of all windows find both until one closes; from its
// closed event on, neither finds it and its members, the id getter too, throw.
'use strict';

const assert = require('assert');
const { app, BaseWindow } = require('kestrane');
const check = require('../../browser_road/support/check')('base_window_ids_and_lookup');

app.whenReady().then(() => {
  const first = new BaseWindow({ show: false });
  const second = new BaseWindow({ show: false });
  assert.strictEqual(first.id, 1);
  assert.strictEqual(second.id, 2);
  assert.strictEqual(BaseWindow.fromId(1), first);
  assert.strictEqual(BaseWindow.fromId(2), second);
  assert.strictEqual(BaseWindow.fromId(3), null);
  assert.deepStrictEqual(BaseWindow.getAllWindows(), [first, second]);

  assert.strictEqual(Reflect.set(first, 'id', 7), false);
  assert.strictEqual(first.id, 1, 'the id is read-only');

  // Not a constructor call, a receiver of another class.
  assert.throws(() => BaseWindow(), { name: 'Error', message: "Must be called with 'new'" });
  assert.throws(() => first.getTitle.call(app), { message: /receiver of the method is not an instance of BaseWindow/ });

  const destroyed = { message: 'Object has been destroyed' };
  first.on('closed', () => {
    assert.strictEqual(BaseWindow.fromId(1), null);
    assert.deepStrictEqual(BaseWindow.getAllWindows(), [second]);
    assert.throws(() => first.id, destroyed);
    assert.throws(() => first.getTitle(), destroyed);
    assert.throws(() => first.close(), destroyed);
  });
  first.close();
  assert.throws(() => first.getBounds(), destroyed);
  assert.strictEqual(BaseWindow.fromId(2), second);

  // destroy() ends a window at once, without asking it.
  const third = new BaseWindow({ show: false });
  let closedThird = false;
  third.on('close', () => assert.fail('destroy() asks nobody'));
  third.on('closed', () => { closedThird = true; });
  third.destroy();
  assert.strictEqual(third.isDestroyed(), true);
  assert.strictEqual(closedThird, true);
  assert.strictEqual(BaseWindow.fromId(3), null);
  assert.throws(() => third.show(), destroyed);

  // Listeners that destroy their window while the native window is still telling of an event.
  const inClose = new BaseWindow({ show: false });
  inClose.on('close', () => inClose.destroy());
  inClose.close();
  assert.strictEqual(inClose.isDestroyed(), true);
  const inResize = new BaseWindow({ show: false });
  inResize.on('resize', () => inResize.destroy());
  inResize.setSize(300, 300);
  assert.strictEqual(inResize.isDestroyed(), true);

  // The destroyed window's object is deleted later; the process goes on without touching it.
  setTimeout(() => {
    assert.deepStrictEqual(BaseWindow.getAllWindows(), [second]);
    check.pass();
  }, 10);
});
