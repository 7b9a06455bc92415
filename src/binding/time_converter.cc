/*
 * Forwards to the engine's time conversions, seconds for records and milliseconds for Dates; the
 * results for null and infinite times come from those calls, not from checks here.
 */
#include "src/binding/time_converter.h"

namespace binding {

double TimeToRecordSeconds(base::Time time) { return time.InSecondsFSinceUnixEpoch(); }

base::Time TimeFromRecordSeconds(double seconds) { return base::Time::FromSecondsSinceUnixEpoch(seconds); }

v8::Local<v8::Value> Converter<base::Time>::ToScript(v8::Isolate* isolate, base::Time time) {
  v8::Local<v8::Value> date;
  if (!v8::Date::New(isolate->GetCurrentContext(), time.InMillisecondsFSinceUnixEpoch()).ToLocal(&date)) {
    return v8::Null(isolate);
  }
  return date;
}

}  // namespace binding
