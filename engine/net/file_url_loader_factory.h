#pragma once

// The engine's factory for "file" URLs from the disk (file_url_loader.h). It owns itself and lives as long as
// a receiver of it is bound.

#include "engine/ipc/pending_remote.h"
#include "engine/net/url_loader_factory.h"

namespace net {

// The factory runs on the calling sequence, which needs a task runner.
ipc::PendingRemote<UrlLoaderFactory> CreateFileUrlLoaderFactory();

}  // namespace net
