#pragma once

// Engine times (microseconds since 1601-01-01 UTC) towards script.
//
// As a Date: milliseconds since the Unix epoch. The null time gives the Date of 0 (the epoch, not null); the
// end of time a Date of +Infinity and the beginning, or a time before the Unix epoch so far back that the shift
// overflows, a Date of -Infinity (both are invalid dates in script).
//
// Records (certificates, upload files) carry times as numbers: seconds since the Unix epoch, by the same three
// rules (0, +Infinity, -Infinity). TimeFromRecordSeconds is the inverse: 0 stays the null time, the
// infinities and values beyond the 64-bit range give the ends of time.

#include <v8.h>

#include "engine/base/time.h"
#include "src/binding/converter.h"

namespace binding {

double TimeToRecordSeconds(base::Time time);
base::Time TimeFromRecordSeconds(double seconds);

template <>
struct Converter<base::Time> {
  // The script null when the Date cannot be made.
  static v8::Local<v8::Value> ToScript(v8::Isolate* isolate, base::Time time);
};

}  // namespace binding
