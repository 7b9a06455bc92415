// The page's side of the port conversation with the main process: it makes channels, posts one end to the main
// process, answers on its end, takes back ports the main process posts and closes or hears the close of ends.
// Every outcome goes to the main process on the channel 'seen'.
const { ipcRenderer } = require('kestrane');

const seen = (what, value) => ipcRenderer.send('seen', what, value);

function errorOf(call) {
  try {
    call();
    return 'none';
  } catch (error) {
    return `${error.constructor.name}: ${error.message}`;
  }
}

// 1. A port to the main process, which answers on it; the page's end answers back. With the script runtime a
// tick a listener queues runs as the listener returns, before the microtasks, as after any callback of the
// runtime's.
const first = new MessageChannel();
const order = [];
first.port1.onmessage = ({ data }) => {
  if (data === 'order?') {
    first.port1.postMessage(order.join(' '));
    return;
  }
  if (typeof process.nextTick === 'function') process.nextTick(() => order.push('tick'));
  Promise.resolve().then(() => order.push('microtask'));
  first.port1.postMessage(`echo: ${data}`);
};
ipcRenderer.postMessage('port', { hello: 1 }, [first.port2]);

// 2. A refused transfer list sends nothing and costs the page no port.
const kept = new MessageChannel();
const refusal = errorOf(() => ipcRenderer.postMessage('refused', 1, [kept.port2, {}]));
kept.port1.onmessage = ({ data }) => seen('kept', { refusal, data });
kept.port2.postMessage('still works');

// 3. Ports the main process posts: two at once, and one of the page's own coming back.
ipcRenderer.on('two', (event, value) => {
  const [a, b] = event.ports;
  seen('two', {
    value,
    count: event.ports.length,
    arePorts: event.ports.every((port) => port instanceof MessagePort),
  });
  a.postMessage('through a');
  b.postMessage('through b');
  a.onclose = () => seen('a closed by main');
  a.start();
});
const roundTrip = new MessageChannel();
roundTrip.port1.onmessage = ({ data }) => seen('round trip', data);
ipcRenderer.postMessage('there and back', null, [roundTrip.port2]);
ipcRenderer.on('back', (event) => event.ports[0].postMessage('home again'));

// 4. A port the page closes: the main process hears it (the main process closes one of its own, above).
ipcRenderer.on('close yours', () => first.port1.close());
