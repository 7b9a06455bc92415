// Payload bytes read as the argument types calls carry: the first byte chooses the reads.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ipc/cloneable_message.h"
#include "engine/ipc/param_traits.h"
#include "engine/ipc/payload.h"

// The first byte only picks the starting case; later steps go through the cases in order. With a
// first byte of 6 the reads are a descriptor, a 64-bit integer, then a string list.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Without a first byte there is no plan, and size - 1 below would wrap around to a huge length.
  if (size < 1) return 0;
  const uint8_t plan = data[0];
  ipc::PayloadReader reader(data + 1, size - 1);
  // Sixteen steps pass through the eight cases at most twice; a failed read or the end of the
  // payload stops earlier.
  for (int step = 0; step < 16 && !reader.failed() && !reader.AtEnd(); ++step) {
    switch ((plan + step) % 8) {
      case 0: {
        std::vector<std::string> list;
        (void)ipc::ParamTraits<std::vector<std::string>>::Read(reader, &list);
        break;
      }
      case 1: {
        std::optional<std::u16string> text;
        (void)ipc::ParamTraits<std::optional<std::u16string>>::Read(reader, &text);
        break;
      }
      case 2: {
        std::vector<uint8_t> bytes;
        (void)reader.ReadBytes(&bytes);
        break;
      }
      case 3: {
        ipc::CloneableMessage message;
        (void)ipc::ParamTraits<ipc::CloneableMessage>::Read(reader, &message);
        break;
      }
      case 4: {
        std::vector<std::vector<int32_t>> nested;
        (void)ipc::ParamTraits<std::vector<std::vector<int32_t>>>::Read(reader, &nested);
        break;
      }
      case 5: {
        bool flag;
        double real;
        (void)(reader.ReadBool(&flag) && reader.ReadDouble(&real));
        break;
      }
      case 6: {
        // Owned by this scope, so a descriptor that was read would be closed before the next step.
        base::ScopedFD fd;
        (void)reader.ReadFd(&fd);
        break;
      }
      default: {
        uint64_t value;
        (void)reader.ReadUint64(&value);
        break;
      }
    }
  }
  return 0;
}
