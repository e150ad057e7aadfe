#pragma once
// The kind of data network the device is on, with the platform's codes.

namespace platform::native {

enum class NetworkType : int { NotReachable = 0, Cellular2G = 1, Cellular3G = 2, Cellular4G = 3, LTE = 4, Wifi = 5 };

}  // namespace platform::native
