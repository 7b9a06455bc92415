#include "engine/net/http_util.h"

namespace net {
namespace {

bool IsFieldVisibleCharacter(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return (byte >= 0x21 && byte <= 0x7E) || byte >= 0x80;
}

}  // namespace

bool HttpUtil::IsTokenCharacter(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

bool HttpUtil::IsValidHeaderName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!IsTokenCharacter(c)) return false;
  }
  return true;
}

bool HttpUtil::IsValidHeaderValue(std::string_view value) {
  if (value.empty()) return true;
  if (!IsFieldVisibleCharacter(value.front()) || !IsFieldVisibleCharacter(value.back())) return false;
  for (char c : value) {
    if (c != ' ' && c != '\t' && !IsFieldVisibleCharacter(c)) return false;
  }
  return true;
}

}  // namespace net
