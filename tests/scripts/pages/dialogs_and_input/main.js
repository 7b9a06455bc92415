// What a page's document asks and is sent: keys sent to the page reach its document unless a listener of the
// key event keeps them; a wheel event arrives as the gesture's event and its closing one; alert, confirm and
// prompt wait for the main process's answer, given by a dialog listener or, without one, at once as
// (false, ""); a leave-page question a listener prevents lets the page go.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_dialogs_and_input');

function loaded(page, url) {
  return new Promise((resolve) => {
    page.once('did-stop-loading', resolve);
    page._loadURL(url, {});
  });
}

function nextEvent(page, name) {
  return new Promise((resolve) => page.once(name, (...values) => resolve(values)));
}

async function run() {
  const page = check.keep(new webContents.WebContents({}));
  await loaded(page, pathToFileURL(path.join(__dirname, 'keys.html')).href);

  const dialogs = [];
  const answers = { alert: [true, ''], confirm: [true, ''], prompt: [true, 'abc'] };
  const onDialog = (event, details, answer) => {
    dialogs.push(`${details.dialogType} ${details.messageText} ${details.defaultPromptText}`);
    answer(...answers[details.dialogType]);
  };
  page.on('show-dialog', onDialog);
  const keys = [];
  page.on('before-input-event', (event, input) => {
    keys.push(`${input.type} ${input.key}`);
    if (input.key === 'b') event.preventDefault();
  });
  const wheels = [];
  page.on('input-event', (event, input) => {
    if (input.type === 'mouseWheel') wheels.push(`${input.deltaX} ${input.deltaY}`);
  });

  const key = (keyCode) => page.sendInputEvent({ type: 'keyDown', keyCode });
  // Each key's listener ends in dialogs: they are the sign that the document had the key.
  const sent = (keyCode, dialogCount = 1) => new Promise((resolve) => {
    const until = dialogs.length + dialogCount;
    const poll = () => (dialogs.length >= until ? resolve() : setTimeout(poll, 5));
    key(keyCode);
    poll();
  });
  key('b');  // kept from the document by the listener above
  await sent('a');
  await sent('c', 2);
  check.expectSteps(dialogs, ['alert keydown a KeyA ', 'confirm Sure? ', 'alert confirm true ']);
  check.expectSteps(keys, ['keyDown b', 'keyDown a', 'keyDown c']);

  // The prompt's answer comes back as the name of a window the document asks for (and is refused).
  const prompted = () => new Promise((resolve) => {
    page.once('will-create-new-window', (event, url, frameName) => {
      event.preventDefault();
      resolve(frameName);
    });
  });
  dialogs.length = 0;
  let answered = prompted();
  key('p');
  check.expect(await answered === 'prompt abc', 'the prompt did not answer abc');
  check.expectSteps(dialogs, ['prompt Name? nobody']);

  // Without a listener the document goes on with (false, ""): prompt answers null.
  page.off('show-dialog', onDialog);
  answered = prompted();
  key('p');
  check.expect(await answered === 'prompt null', 'the prompt without a listener did not answer null');
  check.expectSteps(dialogs, ['prompt Name? nobody']);

  page.sendInputEvent({ type: 'mouseWheel', x: 10, y: 10, deltaX: 0, deltaY: -120 });
  check.expectSteps(wheels, ['0 -120', '0 0']);
  let thrown = null;
  try {
    page.sendInputEvent({ type: 'gestureTap' });
  } catch (error) {
    thrown = error;
  }
  check.expect(thrown && thrown.message.length === 15, `an event of no sendable type: ${thrown}`);

  // The document's before-unload listener asks; the leave-page listener lets it go.
  const steps = [];
  page.on('will-prevent-unload', (event) => {
    steps.push('will-prevent-unload');
    event.preventDefault();
  });
  page.on('close', () => steps.push('close'));
  const destroyed = nextEvent(page, 'destroyed');
  page.close();
  await destroyed;
  check.expectSteps(steps, ['will-prevent-unload', 'close']);
}

app.whenReady().then(() => run().then(() => check.pass(), (error) => check.fail(error.stack)));
