/*
 * Keeps the live root object in a global that the constructor sets and the destructor clears, for
 * Get() to return.
 */
#include "src/utility/utility_process_object.h"

#include "engine/base/logging.h"
#include "engine/base/task/main_thread.h"

namespace utility {
namespace {

UtilityProcessObject* g_utility_process_object = nullptr;

}  // namespace

UtilityProcessObject::UtilityProcessObject() {
  // A second object would replace the pointer, then clear it while the first still lived.
  CHECK(!g_utility_process_object) << "one utility root object per process";
  g_utility_process_object = this;
}

UtilityProcessObject::~UtilityProcessObject() { g_utility_process_object = nullptr; }

// static
UtilityProcessObject* UtilityProcessObject::Get() {
  DCHECK_ON_MAIN_THREAD();
  return g_utility_process_object;
}

}  // namespace utility
