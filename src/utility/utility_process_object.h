#pragma once

// The utility process's root object: the one owner of the process-wide objects of a utility child that runs
// an application script, so far its parent port. The utility client owns it for the process's life; the
// script service and the parent-port module reach it through Get().
//
// Main thread only.

#include "src/utility/parent_port.h"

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

 private:
  ParentPort parent_port_;
};

}  // namespace utility
