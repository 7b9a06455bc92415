// Printing a page in a real renderer: PDF bytes that poppler reads back (the document's text, landscape,
// ranges, a header on every page, a refused scale), printers of the simulated print system (an unknown one, the
// default one with the spooled job), the argument errors, and a page destroyed while its PDF is pending.
'use strict';

const { execFileSync } = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { pathToFileURL } = require('url');
const { app, webContents, testControls } = require('kestrane');
const check = require('../../browser_road/support/check')('pages_printing');

const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'pages-printing-'));
let pdfCount = 0;

function readPdf(bytes) {
  const file = path.join(folder, `out${pdfCount++}.pdf`);
  fs.writeFileSync(file, bytes);
  return JSON.parse(execFileSync(process.env.PDF_TEXT_TOOL, [file], { encoding: 'utf8' }));
}

function loaded(page, url) {
  return new Promise((resolve) => {
    page.once('did-finish-load', resolve);
    page._loadURL(url, {});
  });
}

function printed(page, ...args) {
  return new Promise((resolve) => page._print(...args, (success, reason) => resolve([success, reason])));
}

function throws(run) {
  try {
    run();
  } catch (error) {
    return error.message;
  }
  return null;
}

async function main() {
  await app.whenReady();
  const url = pathToFileURL(path.join(__dirname, 'three_pages.html')).href;
  const page = check.keep(new webContents.WebContents({}));
  await loaded(page, url);

  const plain = await page._printToPDF({});
  check.expect(Buffer.isBuffer(plain) && plain.subarray(0, 5).toString() === '%PDF-', 'no PDF bytes');
  const all = readPdf(plain);
  check.expect(all.pages === 3, `pages ${all.pages}`);
  check.expect(all.text[0].includes('First page heading') && all.text[0].includes('Alpha text'), all.text[0]);
  check.expect(all.text[2].includes('Charlie text on the third page.'), all.text[2]);
  check.expect(all.sizes[0][0] < all.sizes[0][1], `portrait ${all.sizes[0]}`);

  const turned = readPdf(await page._printToPDF({ landscape: true }));
  check.expect(turned.sizes.every(([width, height]) => width > height), `landscape ${JSON.stringify(turned.sizes)}`);

  const second = readPdf(await page._printToPDF({ pageRanges: '2' }));
  check.expect(second.pages === 1 && second.text[0].includes('Bravo text'), JSON.stringify(second));

  const headed = readPdf(await page._printToPDF({
    displayHeaderFooter: true, marginTop: 0.8,
    headerTemplate: '<div><span class="title"></span> header <span class="pageNumber"></span></div>',
  }));
  check.expect(headed.pages === 3, `headed pages ${headed.pages}`);
  headed.text.forEach((text, i) => check.expect(text.includes(`Printed pages header ${i + 1}`), `page ${i}: ${text}`));

  const refused = await page._printToPDF({ scale: 5 }).then(() => 'resolved', (error) => error.message);
  check.expect(refused === 'Invalid print parameters: scale is outside [0.1 - 2] range', refused);
  const badRange = await page._printToPDF({ pageRanges: '9' }).then(() => 'resolved', (error) => error.message);
  check.expect(badRange === 'Failed to generate PDF: Page range exceeds page count', badRange);

  check.expect(throws(() => page._print('x')) === 'The print options must be an object, if they are given',
               'a text as options');
  check.expect(throws(() => page._print({}, 5)) === 'The second argument of print must be a callback function',
               'a number as callback');

  testControls.resetPrinters();
  testControls.clearPrintJobs();
  const [noDefault, noDefaultReason] = await printed(page, {});
  check.expect(!noDefault && noDefaultReason !== '', `no default printer: ${noDefault} ${noDefaultReason}`);
  testControls.addPrinter({ name: 'Office', isDefault: true, dpi: 600 });
  testControls.addPrinter({ name: 'Lab' });
  const [unknown, unknownReason] = await printed(page, { deviceName: 'Nowhere' });
  check.expect(!unknown && unknownReason !== '', `unknown printer: ${unknown} ${unknownReason}`);
  check.expect(testControls.printJobs().length === 0, 'a failed lookup printed');

  const [done, doneReason] = await printed(page, { copies: 2, color: false, pageRanges: [{ from: 1, to: 2 }, { from: 0 }] });
  check.expect(done === true && doneReason === '', `default printer: ${done} ${doneReason}`);
  const [job] = testControls.printJobs();
  check.expect(testControls.printJobs().length === 1, `jobs ${testControls.printJobs().length}`);
  check.expect(job.printer === 'Office' && job.copies === 2 && job.color === 1, JSON.stringify(job.settings));
  check.expect(job.dpi[0] === 600 && job.dpi[1] === 600, `default resolution ${job.dpi}`);
  check.expect(job.pages === 2 && job.settings.printerType === 3 && job.settings.collate === true,
               JSON.stringify(job.settings));
  const spooled = readPdf(job.pdf);
  check.expect(spooled.pages === 2 && spooled.text[0].includes('Bravo'), JSON.stringify(spooled.text));

  // The landscape key is the PDF option's too.
  await printed(page, { deviceName: 'Lab', dpi: { vertical: 300 }, landscape: true });
  const lab = testControls.printJobs()[1];
  check.expect(lab.printer === 'Lab' && lab.dpi[0] === 72 && lab.dpi[1] === 300 && lab.color === 2 && lab.landscape,
               `named printer ${JSON.stringify(lab)}`);
  const labPages = readPdf(lab.pdf);
  check.expect(labPages.sizes.every(([width, height]) => width > height), `landscape job ${labPages.sizes}`);

  // A page destroyed while its PDF is pending: the promise rejects, never resolves after the page went. The
  // renderer may answer before the destruction; such a round proves nothing and is run again.
  let rejectedWhilePending = false;
  for (let round = 0; round < 10 && !rejectedWhilePending; ++round) {
    const doomed = check.keep(new webContents.WebContents({}));
    await loaded(doomed, url);
    let destroyed = false;
    doomed.once('destroyed', () => { destroyed = true; });
    const pending = doomed._printToPDF({}).then(() => ({ resolved: true, destroyed }),
                                                 (error) => ({ message: error.message, destroyed }));
    const pendingPrint = printed(doomed, {});
    doomed.destroy();
    const outcome = await pending;
    check.expect(!(outcome.resolved && outcome.destroyed), 'a PDF resolved after its page went');
    if (!outcome.resolved) {
      check.expect(outcome.message.startsWith('Failed to generate PDF: '), `pending PDF: ${outcome.message}`);
      rejectedWhilePending = true;
    }
    const [printedGone, goneReason] = await pendingPrint;
    // Gone before the printer was found, or while the job ran; or the job was done first.
    check.expect(printedGone || ['closed', 'The page went before it was printed'].includes(goneReason),
                 `pending print of a destroyed page: ${goneReason}`);
  }
  check.expect(rejectedWhilePending, 'no PDF was pending when its page went');

  fs.rmSync(folder, { recursive: true, force: true });
  check.pass();
}

main().catch((error) => check.fail(error.stack));
