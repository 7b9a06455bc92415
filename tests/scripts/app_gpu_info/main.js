// GPU information by kind: exact kind names only, the basic record at once, the complete one with its extra
// attributes; the feature states while hardware acceleration is allowed.
'use strict';

const fs = require('fs');
const path = require('path');
const { app } = require('kestrane');
const check = require('../browser_road/support/check')('app_gpu_info');

app.whenReady().then(async () => {
  for (const kind of ['Basic', 'basic ', 'COMPLETE', '']) {
    try {
      await app.getGPUInfo(kind);
      check.fail(`the kind "${kind}" resolved`);
    } catch (error) {
      check.expect(error.message === 'Invalid info type: must be basic or complete', `"${kind}": ${error}`);
    }
  }
  // As many devices as the machine has PCI display controllers (class 0x03....).
  const pci = '/sys/bus/pci/devices';
  const displays = fs.existsSync(pci) ? fs.readdirSync(pci).filter(
    (device) => fs.readFileSync(path.join(pci, device, 'class'), 'utf8').startsWith('0x03')).length : 0;
  const basic = await app.getGPUInfo('basic');
  check.expect((basic.gpuDevice || []).length === displays && !('auxAttributes' in basic),
               `basic: ${JSON.stringify(basic)}, ${displays} display devices`);
  const complete = await app.getGPUInfo('complete');
  check.expect(typeof complete.auxAttributes === 'object' && (complete.gpuDevice || []).length === displays,
               `complete: ${JSON.stringify(complete)}`);
  check.pass();
});
