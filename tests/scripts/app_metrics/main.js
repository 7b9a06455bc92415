// Without child processes the metrics list holds the main process alone, with its figures read from /proc.
'use strict';

const { app } = require('kestrane');
const check = require('../browser_road/support/check')('app_metrics');

app.whenReady().then(() => {
  const metrics = app.getAppMetrics();
  check.expect(Array.isArray(metrics) && metrics.length === 1, `metrics: ${JSON.stringify(metrics)}`);
  const [main] = metrics;
  check.expect(Object.keys(main).join() === 'cpu,pid,type,creationTime,memory,integrityLevel,sandboxed',
               `keys: ${Object.keys(main)}`);
  check.expect(main.pid === process.pid && main.type === 'Browser', `pid ${main.pid}, type ${main.type}`);
  const age = Date.now() - main.creationTime;
  check.expect(age >= 0 && age < 60000, `created ${age} ms ago`);
  check.expect(Object.keys(main.cpu).join() === 'cumulativeCPUUsage,percentCPUUsage,idleWakeupsPerSecond' &&
               main.cpu.cumulativeCPUUsage > 0 && main.cpu.idleWakeupsPerSecond === 0,
               `cpu: ${JSON.stringify(main.cpu)}`);
  const { memory } = main;
  check.expect(memory.workingSetSize > 0 && memory.peakWorkingSetSize >= memory.workingSetSize &&
               memory.privateBytes > 0 && Number.isInteger(memory.workingSetSize),
               `memory: ${JSON.stringify(memory)}`);
  const root = process.getuid() === 0;
  check.expect(main.integrityLevel === (root ? 'high' : 'medium') && main.sandboxed === false,
               `integrity ${main.integrityLevel}, sandboxed ${main.sandboxed}`);
  check.pass();
});
