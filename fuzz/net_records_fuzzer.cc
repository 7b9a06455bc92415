// Payload bytes read as the network service's records that calls between processes carry (a load's request,
// response head, redirect and completion; host-resolution parameters and answers): the first byte chooses
// the reads. Pipe ends need a connection, so a body's getters fail to decode here.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/ipc/payload.h"
#include "engine/net/host_resolver_service.h"
#include "engine/net/url_loader_param_traits.h"

namespace {

template <typename T>
void ReadOne(ipc::PayloadReader& reader) {
  T value;
  (void)ipc::ParamTraits<T>::Read(reader, &value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint8_t plan = data[0];
  ipc::PayloadReader reader(data + 1, size - 1);
  for (int step = 0; step < 16 && !reader.failed() && !reader.AtEnd(); ++step) {
    switch ((plan + step) % 7) {
      case 0:
        ReadOne<net::ResourceRequest>(reader);
        break;
      case 1:
        ReadOne<net::UrlResponseHead>(reader);
        break;
      case 2:
        ReadOne<net::RedirectInfo>(reader);
        break;
      case 3:
        ReadOne<net::UrlLoaderCompletionStatus>(reader);
        break;
      case 4:
        ReadOne<net::ResolveHostParameters>(reader);
        break;
      case 5:
        ReadOne<std::optional<std::vector<net::IPEndPoint>>>(reader);
        break;
      default:
        ReadOne<net::HttpRequestHeaders>(reader);
        break;
    }
  }
  return 0;
}
