/*
 * Goes through the system's interface list and reports whether each entry is named "lo"; a failed
 * listing counts as no.
 */
#include <net/if.h>

#include <string>

#include "tests/support/only_loopback.h"

bool OnlyLoopbackExists() {
  struct if_nameindex* interfaces = if_nameindex();
  if (interfaces == nullptr) return false;
  bool onlyLoopback = true;
  // An entry with index 0 marks the end of the list.
  for (struct if_nameindex* i = interfaces; i->if_index != 0; ++i) {
    if (std::string(i->if_name) != "lo") onlyLoopback = false;
  }
  if_freenameindex(interfaces);
  return onlyLoopback;
}
