// Runs the worker steps the main process asks for and answers each with its result.
const { ipcRenderer } = require('kestrane');

// Worker URLs resolve against the document's.
const workerUrl = (name) => name;

function firstMessage(worker) {
  return new Promise((resolve, reject) => {
    worker.onmessage = (event) => resolve(event.data);
    worker.onerror = (event) => reject(new Error(event.message));
  });
}

const steps = {
  async report() {
    const worker = new Worker(workerUrl('report.js'));
    const report = await firstMessage(worker);
    const sent = { when: new Date(0), map: new Map([[1, 'one']]), bytes: new Uint8Array([1, 2, 3]) };
    worker.postMessage(sent);
    const { echo } = await firstMessage(worker);
    worker.terminate();
    return {
      ...report,
      echo: {
        date: echo.when instanceof Date && echo.when.getTime() === 0,
        map: echo.map instanceof Map && echo.map.get(1) === 'one',
        bytes: echo.bytes instanceof Uint8Array && echo.bytes.join() === '1,2,3',
      },
    };
  },

  // Messages posted before the worker's script has even loaded arrive, in order.
  async earlyMessages() {
    const worker = new Worker(workerUrl('report.js'));
    for (let i = 1; i <= 5; ++i) worker.postMessage(i);
    const seen = await new Promise((resolve) => {
      const echoes = [];
      worker.onmessage = ({ data }) => {
        if (data.echo !== undefined) echoes.push(data.echo);
        if (echoes.length === 5) resolve(echoes);
      };
    });
    worker.terminate();
    return seen.join();
  },

  // A worker's messages are cloned as a port's are: the same refusal of what cannot be cloned.
  async uncloneable() {
    const worker = new Worker(workerUrl('report.js'));
    await firstMessage(worker);
    const refusal = (post) => {
      try {
        post({ f() {} });
        return 'sent';
      } catch (error) {
        return error.message;
      }
    };
    const toWorker = refusal((message) => worker.postMessage(message));
    const toPort = refusal((message) => new MessageChannel().port1.postMessage(message));
    worker.terminate();
    return { toWorker, toPort };
  },

  // Ports travel with a worker's messages both ways and carry on talking there.
  async ports() {
    const worker = new Worker(workerUrl('ports.js'));
    const mine = await new Promise((resolve) => {
      worker.onmessage = resolve;
    });
    const [workersPort] = mine.ports;
    const heardByWorkersPort = new Promise((resolve) => {
      workersPort.onmessage = (event) => resolve(event.data);
    });
    workersPort.postMessage('hello');
    const channel = new MessageChannel();
    worker.postMessage('yours', [channel.port2]);
    const heardByPagesPort = new Promise((resolve) => {
      channel.port1.onmessage = (event) => resolve(event.data);
    });
    channel.port1.postMessage('hi');
    const result = [mine.data, mine.ports.length, await heardByWorkersPort, await heardByPagesPort,
                    channel.port2.postMessage('sent away') === undefined];
    worker.terminate();
    return result;
  },

  // A native image crosses to a worker with the runtime and back as an image; a worker without the runtime
  // has no images: the message reads as null there.
  async image() {
    const { nativeImage } = require('kestrane');
    const worker = new Worker(workerUrl('ports.js'));
    await firstMessage(worker);
    const image = nativeImage.createFromBitmap(Buffer.alloc(2 * 3 * 4, 0xff), { width: 2, height: 3 });
    worker.postMessage(image);
    const { echo } = await firstMessage(worker);
    worker.terminate();
    return echo === null ? null : echo.getSize();
  },

  async tickWhileBlocked({ files }) {
    const workers = files.map(() => new Worker(workerUrl('ticker.js')));
    await Promise.all(workers.map((worker, i) => {
      const ticking = firstMessage(worker);
      worker.postMessage({ file: files[i] });
      return ticking;
    }));
    const answer = ipcRenderer.sendSync('blocked');
    for (const worker of workers) worker.terminate();
    return answer;
  },

  async terminateBusy({ file }) {
    const busy = new Worker(workerUrl('busy.js'));
    const started = firstMessage(busy);
    busy.postMessage({ file });
    await started;
    busy.terminate();
    busy.terminate();
    // The page's workers still work.
    const next = new Worker(workerUrl('report.js'));
    const report = await firstMessage(next);
    next.terminate();
    return report.self;
  },

  // A worker that ends itself takes only itself away: its page goes on starting workers.
  async endItself({ file, how }) {
    const worker = new Worker(workerUrl('ends_itself.js'));
    const heard = [];
    const ending = new Promise((resolve) => {
      worker.onmessage = ({ data }) => {
        heard.push(data);
        if (data === 'ending') resolve();
      };
    });
    worker.postMessage({ file, how });
    await ending;
    const next = new Worker(workerUrl('report.js'));
    await firstMessage(next);
    next.terminate();
    return heard;
  },

  async cycles({ count }) {
    let started = 0;
    for (let i = 0; i < count; ++i) {
      const worker = new Worker(workerUrl('report.js'));
      await firstMessage(worker);
      worker.terminate();
      ++started;
    }
    return started;
  },

  async missingScript() {
    const worker = new Worker(workerUrl('no-such-worker.js'));
    return new Promise((resolve) => {
      worker.onerror = (event) => resolve(event.message);
    });
  },

  async badUrl() {
    try {
      new Worker('http://a b/');
      return 'made';
    } catch (error) {
      return error.name;
    }
  },

  async live({ file }) {
    const worker = new Worker(workerUrl('live.js'));
    const live = firstMessage(worker);
    worker.postMessage({ file });
    globalThis.liveWorker = worker;
    return live;
  },
};

ipcRenderer.on('step', async (event, name, args) => {
  try {
    ipcRenderer.send('result', name, { value: await steps[name](args) });
  } catch (error) {
    ipcRenderer.send('result', name, { error: String(error) });
  }
});
ipcRenderer.send('ready');
