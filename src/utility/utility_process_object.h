#pragma once

// The utility process's root object: the one owner of the process-wide objects of a utility child that runs
// an application script: its parent port and its network state. The utility client owns it for the process's
// life; the script service and the parent-port module reach it through Get().
//
// Main thread only.

#include "src/utility/parent_port.h"
#include "src/utility/utility_network_state.h"

namespace utility {

class UtilityProcessObject {
 public:
  // Only one exists at a time.
  UtilityProcessObject();
  UtilityProcessObject(const UtilityProcessObject&) = delete;
  UtilityProcessObject& operator=(const UtilityProcessObject&) = delete;
  ~UtilityProcessObject();

  // The live object; null when there is none.
  static UtilityProcessObject* Get();

  ParentPort* parent_port() { return &parent_port_; }
  UtilityNetworkState* network_state() { return &network_state_; }

 private:
  ParentPort parent_port_;
  UtilityNetworkState network_state_;
};

}  // namespace utility
