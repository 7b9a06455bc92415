#pragma once

// The renderer engine's question before a document's script reaches one of its storages: a frame's storage
// access client answers whether the frame may use the storage of the kind asked for. A frame without a client
// may use it unless its origin is opaque.
//
//   if (frame.storage_access_client() && !frame.storage_access_client()->Allow(web::StorageKind::kLocal)) ...

namespace web {

enum class StorageKind {
  kLocal,    // window.localStorage: one area per origin, for the renderer's life
  kSession,  // window.sessionStorage: one area per origin and page
};

class StorageAccessClient {
 public:
  virtual bool Allow(StorageKind kind) = 0;

 protected:
  virtual ~StorageAccessClient() = default;
};

}  // namespace web
