#pragma once

// What the engine tells observers about one of its child processes other than renderers.

#include <string>
#include <utility>

#include "engine/base/process/process.h"
#include "engine/content/common/child_process_id.h"
#include "engine/content/common/process_types.h"

namespace content {

struct ChildProcessData {
  ChildProcessData(int process_type, int id, std::string metrics_name, std::u16string name)
      : process_type(process_type), id(id), metrics_name(std::move(metrics_name)), name(std::move(name)) {}
  ChildProcessData(ChildProcessData&&) = default;
  ChildProcessData& operator=(ChildProcessData&&) = default;
  ChildProcessData(const ChildProcessData&) = delete;
  ChildProcessData& operator=(const ChildProcessData&) = delete;
  ~ChildProcessData() = default;

  // A copy whose process handle is a handle of its own.
  ChildProcessData Duplicate() const {
    ChildProcessData copy(process_type, id, metrics_name, name);
    copy.process = process.Duplicate();
    return copy;
  }

  // A ProcessType code.
  int process_type = PROCESS_TYPE_UNKNOWN;
  int id = kInvalidChildProcessId;
  // The name the child's metrics are kept under: the service it runs, for a utility process.
  std::string metrics_name;
  // What users are shown for the child; may be empty.
  std::u16string name;
  // Invalid until the child has been launched.
  base::Process process;
};

}  // namespace content
