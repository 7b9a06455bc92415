// Sends its page a port of a channel of its own and answers on it; answers on the port its page sends; echoes
// anything else.
const { port1, port2 } = new MessageChannel();
port2.onmessage = ({ data }) => port2.postMessage(`worker's port heard ${data}`);
postMessage('mine', [port1]);
onmessage = ({ data, ports }) => {
  if (data !== 'yours') return postMessage({ echo: data });
  ports[0].onmessage = (event) => ports[0].postMessage(`page's port heard ${event.data}`);
};
