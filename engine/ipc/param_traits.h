#pragma once

// How a call argument is written into a payload and read back (engine/ipc/payload.h). Write may move from
// the value: a call's arguments are written once, when the call leaves. Read returns false for bytes that do
// not decode.
//
// An interface's argument types need a ParamTraits only when the interface crosses processes (declares
// Methods, engine/ipc/method_list.h).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/files/scoped_fd.h"
#include "engine/ipc/payload.h"

namespace ipc {

template <typename T>
struct ParamTraits;

#define KESTRANE_IPC_SCALAR_TRAITS(Type, Kind)                                                 \
  template <>                                                                                  \
  struct ParamTraits<Type> {                                                                   \
    static void Write(PayloadWriter& writer, const Type& value) { writer.Write##Kind(value); } \
    static bool Read(PayloadReader& reader, Type* value) { return reader.Read##Kind(value); }  \
  };

KESTRANE_IPC_SCALAR_TRAITS(bool, Bool)
KESTRANE_IPC_SCALAR_TRAITS(int32_t, Int32)
KESTRANE_IPC_SCALAR_TRAITS(uint32_t, Uint32)
KESTRANE_IPC_SCALAR_TRAITS(int64_t, Int64)
KESTRANE_IPC_SCALAR_TRAITS(uint64_t, Uint64)
KESTRANE_IPC_SCALAR_TRAITS(double, Double)
KESTRANE_IPC_SCALAR_TRAITS(std::string, String)
KESTRANE_IPC_SCALAR_TRAITS(std::u16string, String16)

#undef KESTRANE_IPC_SCALAR_TRAITS

// Written as 32 bits; a larger value does not decode.
template <>
struct ParamTraits<uint16_t> {
  static void Write(PayloadWriter& writer, uint16_t value) { writer.WriteUint32(value); }
  static bool Read(PayloadReader& reader, uint16_t* value) {
    uint32_t wide;
    if (!reader.ReadUint32(&wide) || wide > UINT16_MAX) return false;
    *value = static_cast<uint16_t>(wide);
    return true;
  }
};

// Bytes are one block, not a list of one-byte elements.
template <>
struct ParamTraits<std::vector<uint8_t>> {
  static void Write(PayloadWriter& writer, const std::vector<uint8_t>& value) {
    writer.WriteBytes(value.data(), value.size());
  }
  static bool Read(PayloadReader& reader, std::vector<uint8_t>* value) { return reader.ReadBytes(value); }
};

template <typename T>
struct ParamTraits<std::vector<T>> {
  static void Write(PayloadWriter& writer, std::vector<T>& value) {
    writer.WriteUint32(static_cast<uint32_t>(value.size()));
    for (T& element : value) ParamTraits<T>::Write(writer, element);
  }
  static bool Read(PayloadReader& reader, std::vector<T>* value) {
    uint32_t count;
    // Every element takes at least one byte, so the count cannot ask for more than the bytes left.
    if (!reader.ReadCount(&count, 1)) return false;
    value->clear();
    value->reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      T element;
      if (!ParamTraits<T>::Read(reader, &element)) return false;
      value->push_back(std::move(element));
    }
    return true;
  }
};

template <typename T>
struct ParamTraits<std::optional<T>> {
  static void Write(PayloadWriter& writer, std::optional<T>& value) {
    writer.WriteBool(value.has_value());
    if (value) ParamTraits<T>::Write(writer, *value);
  }
  static bool Read(PayloadReader& reader, std::optional<T>* value) {
    bool present;
    if (!reader.ReadBool(&present)) return false;
    if (!present) {
      value->reset();
      return true;
    }
    T inner;
    if (!ParamTraits<T>::Read(reader, &inner)) return false;
    *value = std::move(inner);
    return true;
  }
};

template <>
struct ParamTraits<base::ScopedFD> {
  static void Write(PayloadWriter& writer, base::ScopedFD& value) { writer.WriteFd(std::move(value)); }
  static bool Read(PayloadReader& reader, base::ScopedFD* value) { return reader.ReadFd(value); }
};

}  // namespace ipc
