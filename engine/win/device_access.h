#pragma once

// Whether the user lets applications use a class of capture device, simulated. The query is the system's two
// steps: the device-access activation factory, then the information object of one device class, which knows
// the current status; each step can be made to fail (the test controls).

#include "engine/win/win_types.h"

namespace win {

enum class DeviceClass : int32_t { kAudioCapture = 1, kVideoCapture = 4 };

enum class DeviceAccessStatus : int32_t { kUnspecified = 0, kAllowed = 1, kDeniedByUser = 2, kDeniedBySystem = 3 };

// Step 1; a failing result when the factory cannot be had.
HRESULT GetDeviceAccessActivationFactory();
// Step 2: the current status of the class.
HRESULT CreateDeviceAccessInformationFromDeviceClass(DeviceClass device_class, DeviceAccessStatus* status);

}  // namespace win
