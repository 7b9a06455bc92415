// The application module the utility-process tests run in their children: it answers commands that come
// through the parent port, one answer per command, and starts the port's delivery at once unless its first
// argument is "late".
'use strict';

const { net, parentPort } = require('kestrane');

let resumedSincePause = true;

const kHandlers = {
  echo: ({ value }) => ({ echo: value, resumedSincePause }),
  describe: () => ({
    pid: process.pid,
    argv: process.argv,
    execArgv: process.execArgv,
    cwd: process.cwd(),
    env: { ...process.env },
    type: process.type,
    publicNames: Object.keys(require('kestrane')),
  }),
  log: ({ text }) => {
    console.log(text);
    console.error(`err:${text}`);
    return { logged: text };
  },
  // Answers through the port that came with the command, on that port.
  answerOnPort: ({ value }, ports) => {
    const [port] = ports;
    port.send({ fromChild: value });
    return { portCount: ports.length };
  },
  countPorts: (_, ports) => ({ portCount: ports.length, portsAreArray: Array.isArray(ports) }),
  // Holds the port's later messages for a while; each answer says whether delivery had resumed since.
  pause: () => {
    parentPort.pause();
    resumedSincePause = false;
    setTimeout(() => {
      resumedSincePause = true;
      parentPort.start();
    }, 100);
    return { paused: true };
  },
  exit: ({ code }) => {
    process.exit(code);
  },
  // Each host's endpoints or the reason it failed, in the order given.
  resolve: ({ hosts }) => Promise.all(hosts.map((host) => net.resolveHost(host).then(
      ({ endpoints }) => ({ host, endpoints }), (error) => ({ host, error: error.message })))).then(
      (results) => ({ results })),
  tick: () => {
    setInterval(() => {}, 1000);
    return { ticking: true };
  },
};

parentPort.on('message', ({ data, ports }) => {
  const handler = kHandlers[data.command];
  const answer = handler ? handler(data, ports) : { unknown: data.command };
  const send = (value) => {
    if (value !== undefined) parentPort.postMessage({ command: data.command, ...value });
  };
  if (answer instanceof Promise) answer.then(send);
  else send(answer);
});

// "late": delivery starts a while after the module ran, so that the main process's first messages wait.
if (process.argv[2] === 'late') setTimeout(() => parentPort.start(), 200);
else parentPort.start();
