/*
 * Asks Windows for its adapters and answers true when each one is of the software loopback type.
 */
#include <winsock2.h>
#include <iphlpapi.h>

#include <vector>

#include "tests/support/only_loopback.h"

bool OnlyLoopbackExists() {
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buffer;
  ULONG result = ERROR_BUFFER_OVERFLOW;
  // On overflow the call stores the size it needs for the next resize. Adapters can change between
  // calls, hence several tries.
  for (int attempt = 0; attempt < 4 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
    buffer.resize(size);
    result = GetAdaptersAddresses(AF_UNSPEC, 0, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()), &size);
  }
  if (result != ERROR_SUCCESS) return false;
  for (auto* adapter = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()); adapter; adapter = adapter->Next) {
    if (adapter->IfType != IF_TYPE_SOFTWARE_LOOPBACK) return false;
  }
  return true;
}
