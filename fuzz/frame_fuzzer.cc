// Bytes from a peer cut into frames: the first byte chooses the size of the reads, descriptors come with
// some of them, and every frame is also read as a port's transferable message.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

#include "engine/ipc/frame.h"
#include "engine/ipc/transferable_message.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t chunk = 1 + data[0] % 64;
  const uint8_t fd_pattern = data[1];
  data += 2;
  size -= 2;
  ipc::FrameReader reader;
  size_t read = 0;
  for (int round = 0; read < size; ++round) {
    const size_t take = chunk < size - read ? chunk : size - read;
    reader.AddBytes(data + read, take);
    read += take;
    if (fd_pattern & (1u << (round % 8))) reader.AddFd(base::ScopedFD(open("/dev/null", O_RDONLY | O_CLOEXEC)));
    ipc::Frame frame;
    ipc::FrameReader::Status status;
    while ((status = reader.Next(&frame)) == ipc::FrameReader::Status::kFrame) {
      ipc::DecodeTransferableMessage(std::move(frame));
      frame = ipc::Frame();
    }
    if (status == ipc::FrameReader::Status::kBroken) break;
  }
  return 0;
}
