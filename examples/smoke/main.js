// Run by scripts/demo through `kestrane` in script-runtime mode: shows the runtime and the embedded script
// runtime's versions, then lets a timer on the event loop end the run.
console.log(`Kestrane ${process.versions.kestrane}: Node ${process.versions.node}, V8 ${process.versions.v8}, ` +
            `libuv ${process.versions.uv}`);
setTimeout(() => console.log('event loop ran a timer; exiting'), 10);
