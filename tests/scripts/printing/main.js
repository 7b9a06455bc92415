// Printing: the printers of the simulated print system, listed off the main thread, as plain objects with their
// options; none as an empty list; a failing enumeration with the printers listed before it.
'use strict';

const { app, printing, testControls } = require('kestrane');
const check = require('../browser_road/support/check')('printing');

async function run() {
  testControls.resetPrinters();
  check.expectSteps(await printing.getPrinterListAsync(), []);

  testControls.addPrinter({
    name: 'office', displayName: 'Office', description: 'Second floor', status: 3,
    options: { duplex: 'long-edge', 'printer-location': 'Room 2' },
  });
  testControls.addPrinter({ name: 'home', displayName: 'Home', isDefault: true });
  // Two calls in a row: two promises, each with its own list.
  const first = printing.getPrinterListAsync();
  const second = printing.getPrinterListAsync();
  check.expect(first !== second, 'two calls gave one promise');
  const [printers, again] = await Promise.all([first, second]);
  check.expect(printers !== again && JSON.stringify(printers) === JSON.stringify(again), 'two calls differ');
  const expected = [
    { name: 'office', displayName: 'Office', description: 'Second floor', status: 3, isDefault: false,
      options: { duplex: 'long-edge', 'printer-location': 'Room 2' } },
    { name: 'home', displayName: 'Home', description: '', status: 0, isDefault: true, options: {} },
  ];
  check.expect(JSON.stringify(printers) === JSON.stringify(expected), `printers ${JSON.stringify(printers)}`);

  testControls.failPrinterEnumerationAfter(1);
  const partial = await printing.getPrinterListAsync();
  check.expect(partial.length === 1 && partial[0].name === 'office', `partial list ${JSON.stringify(partial)}`);
  testControls.resetPrinters();
  check.pass();
}

app.whenReady().then(run).catch((error) => check.fail(error.stack));
