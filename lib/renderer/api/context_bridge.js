// The script side of the context-bridge module: require('kestrane').contextBridge. The runtime's isolated world
// publishes an API into the page's main world (or another world of the frame); the value is copied across by the
// bridge, frozen and read-only there.
//
// Returns makeContextBridge(bridgeModule).

'use strict';

const kMainWorldId = 0;

return function makeContextBridge(bridgeModule) {
  return {
    exposeInMainWorld(key, api) {
      bridgeModule.publishIntoWorld(kMainWorldId, key, api);
    },
    exposeInIsolatedWorld(worldId, key, api) {
      bridgeModule.publishIntoWorld(worldId, key, api);
    },
  };
};
