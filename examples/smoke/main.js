// Shows that the embedded script runtime is up: its versions and a timer on its event loop.
console.log(`Kestrane smoke: Node ${process.versions.node}, V8 ${process.versions.v8}, libuv ${process.versions.uv}`);
setTimeout(() => console.log('event loop ran a timer; exiting'), 10);
