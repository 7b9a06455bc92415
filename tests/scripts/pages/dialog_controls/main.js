// A page's dialogs held by the test-only module and answered, or dropped, one at a time while the page waits;
// its window.open requests refused and granted.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, testControls: controls } = require('kestrane');
const check = require('../../browser_road/support/check')('dialog_controls');

const kAlert = 0;
const kConfirm = 1;
const kPrompt = 2;

async function main() {
  await app.whenReady();
  const id = controls.createPage();
  check.expect(controls.loadPage(id, pathToFileURL(path.join(__dirname, 'index.html')).href), 'the load');
  await controls.waitForPageLog(id, 'DidStopLoading');

  check.expect(controls.holdPageDialogs(id, true), 'holding the dialogs');
  check.expect(!controls.holdPageDialogs(999, true) && !controls.answerHeldPageDialog(id, true, ''),
               'nothing to hold or answer');
  await controls.evalInRenderer(id, 0, 0, 'ask(), 0');
  await controls.waitForPageLog(id, `RunJavaScriptDialog main ${kConfirm} first?`);
  check.expect(controls.heldPageDialogCount(id) === 1, `held ${controls.heldPageDialogCount(id)}`);
  check.expect(controls.answerHeldPageDialog(id, false, ''), 'answering the confirm');
  await controls.waitForPageLog(id, `RunJavaScriptDialog main ${kPrompt} second?`);
  check.expect(controls.dropHeldPageDialog(id), 'dropping the prompt');
  check.expect(!controls.dropHeldPageDialog(id), 'a second drop finds nothing');
  await controls.waitForPageLog(id, `RunJavaScriptDialog main ${kAlert} third`);
  check.expect(controls.answerHeldPageDialog(id, true, ''), 'answering the alert');
  // The page's script sets its title once the alert is answered, and the main process hears of it.
  await controls.waitForPageLog(id, 'TitleWasSet');
  const title = await controls.evalInRenderer(id, 0, 0, 'document.title');
  check.expect(title === 'confirm false, prompt null, alert done', `the page saw: ${title}`);

  // Not held any more: answered at once as the page's answer says.
  check.expect(controls.holdPageDialogs(id, false) && controls.setPageDialogAnswer(id, true, 'typed'), 'letting go');
  const typed = await controls.evalInRenderer(id, 0, 0, "prompt('now?')");
  check.expect(typed === 'typed', `an answered prompt: ${typed}`);

  const opened = pathToFileURL(path.join(__dirname, 'opened.html')).href;
  check.expect(controls.setPageCreationAnswer(id, false), 'refusing new pages');
  const refused = await controls.evalInRenderer(id, 0, 0, `String(window.open(${JSON.stringify(opened)}))`);
  check.expect(refused === 'null', `a refused window.open gives ${refused}`);
  check.expect(controls.setPageCreationAnswer(id, true), 'granting new pages');
  const granted = await controls.evalInRenderer(id, 0, 0, `window.open(${JSON.stringify(opened)}) !== null`);
  check.expect(granted === true, 'a granted window.open gives a window');
  await controls.waitForPageLog(id, 'AddNewContents opened.html 3');
  const lines = controls.pageLog(id).filter((line) => /^(IsWebContentsCreationOverridden|AddNewContents)/.test(line));
  check.expectSteps(lines, ['IsWebContentsCreationOverridden main opened.html ',
                            'IsWebContentsCreationOverridden main opened.html ', 'AddNewContents opened.html 3']);
  check.expect(controls.closePage(id), 'closing the page');
  check.pass();
}

main().catch((error) => check.fail(error.stack));
