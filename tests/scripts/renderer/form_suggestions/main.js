// Data-list suggestions of a page in a real renderer (sandboxed and not), driven by the test controls' user and
// read back from the main process's suggestion popup: the first click focuses and shows nothing, the second shows
// the list (a label equal to its value sent empty, texts cut to 1024 units, at most 512 entries, the test-given
// bounds with a negative size taken as 0); the arrow keys show it, other keys do not; a typed value of 1024 units
// shows, one of 1025 hides; controls that take no typed text or are read-only show nothing; opening an input's
// data-list chooser shows the list, and a script's new option refreshes the list of the input the user types
// into; a picked value lands in the input as autofilled and closes the popup.
'use strict';

const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('renderer_form_suggestions');

const { isDeepStrictEqual: same } = require('util');
const show = (values, labels, bounds = [0, 0, 0, 0]) => ({ shown: true, bounds, values, labels });
const hide = { shown: false };
const fruits = ['apple', 'pear', 'x'.repeat(1024)];
const fruitLabels = ['Apple', '', 'y'.repeat(1024)];
const range = (count, prefix) => Array.from({ length: count }, (unused, i) => prefix + i);

// Each step's action and the popup events it adds.
const steps = [
  { name: 'first click', act: (c, id) => c.clickPageElement(id, 'fruit'), events: [hide] },
  { name: 'second click', act: (c, id) => c.clickPageElement(id, 'fruit'), events: [show(fruits, fruitLabels)] },
  {
    name: 'down arrow with bounds',
    act: async (c, id) => {
      await c.setPageElementBounds(id, 'fruit', 10, 20, -5, 30);
      return c.pressKeyInPageElement(id, 'fruit', 40);
    },
    events: [show(fruits, fruitLabels, [10, 20, 0, 30])],
  },
  {
    name: 'up arrow',
    act: (c, id) => c.pressKeyInPageElement(id, 'fruit', 38),
    events: [show(fruits, fruitLabels, [10, 20, 0, 30])],
  },
  ...[13, 37, 39, 65].map((key) => ({
    name: `key ${key}`,
    act: (c, id) => c.pressKeyInPageElement(id, 'fruit', key),
    events: [],
  })),
  {
    name: '1024 typed',
    act: (c, id) => c.typeIntoPageElement(id, 'fruit', 'a'.repeat(1024)),
    events: [show(fruits, fruitLabels, [10, 20, 0, 30])],
  },
  { name: '1025 typed', act: (c, id) => c.typeIntoPageElement(id, 'fruit', 'a'.repeat(1025)), events: [hide] },
  // The focus leaves a text field: it ended editing, and the focus moved; each hides.
  { name: 'another input, first click', act: (c, id) => c.clickPageElement(id, 'many'), events: [hide, hide] },
  {
    name: '600 options',
    act: (c, id) => c.clickPageElement(id, 'many'),
    events: [show(range(512, 'v'), range(512, 'L'))],
  },
  {
    name: 'a checkbox',
    act: async (c, id) => (await c.clickPageElement(id, 'tick')) && c.clickPageElement(id, 'tick'),
    events: [hide, hide],
  },
  {
    name: 'read-only',
    act: async (c, id) => (await c.clickPageElement(id, 'locked')) && c.clickPageElement(id, 'locked'),
    events: [hide],
  },
  // A script adds an option while the user types into the input: the list shown grows.
  {
    name: 'a script adds an option',
    act: async (c, id, page) => {
      if (!(await c.focusPageElement(id, 'fruit')) || !(await c.typeIntoPageElement(id, 'fruit', 'p'))) return false;
      await page.mainFrame.runScript(`{
        const option = document.createElement('option');
        option.setAttribute('value', 'plum');
        document.getElementById('fruits').appendChild(option);
      }`);
      // Answered after what the renderer sent before it.
      return c.setPageElementBounds(id, 'fruit', 10, 20, -5, 30);
    },
    events: [hide, hide, show(fruits, fruitLabels, [10, 20, 0, 30]),
             show([...fruits, 'plum'], [...fruitLabels, ''], [10, 20, 0, 30])],
  },
  {
    name: 'the chooser',
    act: (c, id) => c.openDataListChooserOfPageElement(id, 'fruit'),
    events: [show([...fruits, 'plum'], [...fruitLabels, ''], [10, 20, 0, 30])],
  },
  { name: 'no chooser for a checkbox', act: (c, id) => c.openDataListChooserOfPageElement(id, 'tick'), events: [] },
];

async function checkPage(sandbox) {
  const page = check.keep(new webContents.WebContents({ sandbox }));
  await new Promise((resolve) => {
    page.once('did-finish-load', resolve);
    page._loadURL(pathToFileURL(path.join(__dirname, 'index.html')).href, {});
  });
  const events = () => testControls.suggestionPopupOfPage(page.id)?.events || [];
  for (const step of steps) {
    const before = events().length;
    check.expect((await step.act(testControls, page.id, page)) === true, `${step.name}: no such element`);
    const added = events().slice(before);
    check.expect(same(added, step.events), `sandbox ${sandbox}, ${step.name}: ${JSON.stringify(added).slice(0, 300)}`);
  }

  // The user types into an input and picks from its list.
  check.expect(await testControls.focusPageElement(page.id, 'fruit'), 'fruit not focused');
  check.expect(await testControls.typeIntoPageElement(page.id, 'fruit', 'p'), 'nothing typed');
  check.expect(testControls.suggestionPopupOfPage(page.id).shown === true, 'no popup to pick from');
  check.expect(testControls.acceptSuggestionInPage(page.id, 'pear'), 'the pick was not sent');
  check.expect(testControls.suggestionPopupOfPage(page.id).shown === false, 'the popup stayed open');
  const { formControls } = await testControls.dumpPageRenderer(page);
  const [frame] = Object.values(formControls);
  const fruit = frame.controls.find((control) => control.id === 'fruit');
  check.expect(frame.focused === 'fruit', `focused ${frame.focused}`);
  check.expect(same(fruit, { id: 'fruit', value: 'pear', autofillState: 2 }), `fruit ${JSON.stringify(fruit)}`);
  check.expect(await testControls.clickPageElement(page.id, 'nothing-has-this-id') === false, 'an unknown id found');
  page.destroy();
}

app.whenReady().then(async () => {
  for (const sandbox of [true, false]) await checkPage(sandbox);
  check.pass();
});
