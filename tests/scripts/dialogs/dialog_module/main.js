// The dialog module over the simulated system's dialogs: message boxes answered by a queued answer or a
// control's press, a box replaced by one with its id, the error box; open and save dialogs told their options,
// types, default extension, file name and folder as the system wants them, answering whole paths, cancels and
// failures alike, the promise forms off the main thread.
'use strict';

const fs = require('fs');
const os = require('os');
const path = require('path');
const { app, dialog, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('dialogs_dialog_module');

function thrownBy(call) {
  try {
    call();
  } catch (error) {
    return error;
  }
  return undefined;
}

// The open boxes once there are `count` of them: the asynchronous boxes appear on their own threads.
function openBoxes(count) {
  return new Promise((resolve) => {
    const poll = () => {
      const open = testControls.messageBoxes().filter((box) => box.open);
      if (open.length >= count) resolve(open);
      else setTimeout(poll, 5);
    };
    poll();
  });
}

async function messageBoxes() {
  testControls.queueMessageBoxAnswer(1, true);
  check.expect(dialog.alertSync({ buttons: ['a', 'b'], message: 'sync' }) === 1, 'alertSync with a queued answer');
  // Without an answer a synchronous box answers as closed: its cancel button, else 0.
  check.expect(dialog.alertSync({ buttons: ['a', 'b', 'c'], cancelId: 2 }) === 2, 'a closed box, cancel 2');
  check.expect(dialog.alertSync({}) === 0, 'a closed box without cancel button');
  const shown = testControls.messageBoxes();
  check.expect(shown[shown.length - 1].buttons.join() === 'OK', 'a box without buttons has no OK button');

  const asked = dialog.alert({ buttons: ['Yes', 'No'], checkboxLabel: 'Again', title: 'T', messageBoxType: 4 });
  let [box] = await openBoxes(1);
  check.expect(box.kind === 4 && box.title === 'T' && box.checkboxLabel === 'Again', `the box: ${JSON.stringify(box)}`);
  check.expect(testControls.pressMessageBoxButton(box.handle, 2, false) === false, 'a button the box has not');
  check.expect(testControls.pressMessageBoxButton(box.handle, 0, true) === true, 'pressing the box');
  const answer = await asked;
  check.expect(JSON.stringify(answer) === '{"pressedButton":0,"tickboxTicked":true}', JSON.stringify(answer));

  // A box with the id of an open one closes it first: the first answers its cancel index, one box stays open.
  const first = dialog.alert({ id: 7, buttons: ['x', 'y'], cancelId: 1 });
  await openBoxes(1);
  const second = dialog.alert({ id: 7, buttons: ['z'], message: 'second' });
  check.expect((await first).pressedButton === 1, 'the replaced box did not answer its cancel index');
  const open = await openBoxes(1);
  check.expect(open.length === 1 && open[0].message === 'second', `open boxes: ${JSON.stringify(open)}`);
  dialog.dismissAlert(7);
  check.expect((await second).pressedButton === 0, 'a dismissed box without cancel answers 0');
  dialog.dismissAlert(7);
  // A box dismissed before its thread has shown it closes as it appears.
  const early = dialog.alert({ id: 8, buttons: ['p', 'q'], cancelId: 1 });
  dialog.dismissAlert(8);
  check.expect((await early).pressedButton === 1, 'the early dismissal');

  const wrong = thrownBy(() => dialog.alert(5));
  check.expect(wrong instanceof TypeError && /index 0/.test(wrong.message), `alert(5): ${wrong}`);
  dialog.reportError('H', 'C');
  check.expectSteps(testControls.errorBoxes().map((box) => `${box.heading} ${box.content}`), ['H C']);
}

function lastDialog() {
  const shown = testControls.fileDialogsShown();
  return shown[shown.length - 1];
}

async function fileDialogs() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'kestrane-dialogs-'));
  const chosen = path.join(folder, 'chosen.txt');
  testControls.queueFileDialogAnswer([chosen]);
  const picked = dialog.pickFilesSync({
    filters: [{ name: 'Text', extensions: ['txt', 'md'] }, { name: 'All', extensions: ['*'] }],
    properties: 6,
    title: 'Pick',
  });
  check.expect(JSON.stringify(picked) === JSON.stringify([chosen]), `picked ${JSON.stringify(picked)}`);
  let shown = lastDialog();
  check.expect(shown.options === 0x1260 && shown.title === 'Pick', `options ${shown.options.toString(16)}`);
  check.expectSteps(shown.types.map((type) => `${type.name} ${type.pattern}`), ['Text *.txt;*.md', 'All *.*']);
  check.expect(shown.typeIndex === 1 && shown.defaultExtension === 'txt', `type ${shown.typeIndex} ${shown.defaultExtension}`);
  check.expect(shown.calls.every((call) => call.mainThread), 'the synchronous dialog left the main thread');

  // No filters: one all-files type, no default extension.
  testControls.queueFileDialogAnswer([chosen]);
  dialog.pickFilesSync({});
  shown = lastDialog();
  check.expect(shown.types.length === 1 && shown.types[0].pattern === '*.*' && shown.defaultExtension === '' &&
               shown.typeIndex === 0, `no filters: ${JSON.stringify(shown.types)}`);

  // An existing folder: no file name, that folder; a bare name: that name, no folder.
  testControls.queueFileDialogAnswer([chosen]);
  dialog.pickFilesSync({ defaultPath: folder });
  shown = lastDialog();
  check.expect(shown.fileName === '' && shown.folder === folder, `folder default: ${shown.fileName} ${shown.folder}`);
  testControls.queueFileDialogAnswer([chosen]);
  dialog.pickFilesSync({ defaultPath: 'notes.txt' });
  shown = lastDialog();
  check.expect(shown.fileName === 'notes.txt' && shown.folder === '', `a bare name: ${shown.fileName} ${shown.folder}`);

  // A path longer than 260 units comes back whole.
  const long = path.join(folder, 'x'.repeat(300));
  testControls.queueFileDialogAnswer([long]);
  check.expect(dialog.pickFilesSync({})[0] === long, 'the long path was cut');

  testControls.queueFileDialogAnswer([chosen]);
  check.expect(dialog.pickSaveTargetSync({ properties: 2 }) === chosen, 'the save target');
  check.expect(lastDialog().options === 0x10000842 && lastDialog().save, `save options ${lastDialog().options}`);

  // The promise forms show off the main thread.
  testControls.queueFileDialogAnswer([chosen, long]);
  const many = await dialog.pickFiles({ properties: 4 });
  check.expect(!many.canceled && many.filePaths.length === 2, `pickFiles ${JSON.stringify(many)}`);
  check.expect(lastDialog().calls.find((call) => call.name === 'Show').mainThread === false, 'shown on the main thread');
  testControls.queueFileDialogAnswer([chosen]);
  const target = await dialog.pickSaveTarget({});
  check.expect(JSON.stringify(target) === JSON.stringify({ canceled: false, filePath: chosen }), JSON.stringify(target));

  // Cancelled, and failed at creation, alike.
  for (const answer of [null, { failAt: 1, code: -2147467259 }, { failAt: 11, code: -2147467259 }]) {
    const what = JSON.stringify(answer);
    testControls.queueFileDialogAnswer(answer);
    check.expect(dialog.pickFilesSync({}) === undefined, `pickFilesSync ${what}`);
    testControls.queueFileDialogAnswer(answer);
    check.expect(dialog.pickSaveTargetSync({}) === undefined, `pickSaveTargetSync ${what}`);
    testControls.queueFileDialogAnswer(answer);
    const open = await dialog.pickFiles({});
    check.expect(JSON.stringify(open) === '{"canceled":true,"filePaths":[]}', `pickFiles ${what}: ${JSON.stringify(open)}`);
    testControls.queueFileDialogAnswer(answer);
    const save = await dialog.pickSaveTarget({});
    check.expect(JSON.stringify(save) === '{"canceled":true,"filePath":""}', `pickSaveTarget ${what}`);
  }
  const wrong = thrownBy(() => dialog.pickFilesSync(5));
  check.expect(wrong instanceof TypeError && /index 0/.test(wrong.message), `pickFilesSync(5): ${wrong}`);
  fs.rmSync(folder, { recursive: true });
}

app.whenReady().then(async () => {
  await messageBoxes();
  await fileDialogs();
  // A box still open when the application ends goes with it.
  dialog.alert({ buttons: ['left open'] });
  await openBoxes(1);
  check.pass();
}).catch((error) => check.fail(error.stack));
