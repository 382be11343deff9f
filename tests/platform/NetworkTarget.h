// One network implementation as the contract tests see it: its services and a way
// to make connections of this program on the loopback address.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace platform::contract {

struct LoopbackPair {
  uint16_t listeningPort = 0;
  /// The connecting side's port; its peer is the listening port.
  uint16_t clientPort = 0;
};

class NetworkTarget {
 public:
  virtual ~NetworkTarget() = default;
  virtual Platform& platform() = 0;
  /// A listening socket and a connection to it on 127.0.0.1, both ends held by this
  /// program until the target goes; ports 0 when they could not be made.
  virtual LoopbackPair OpenLoopbackPair() = 0;
  /// The owner the system gives this program's connections: its id, or 0 where the
  /// system does not say (Wine).
  virtual uint32_t OwnerOfOurs() = 0;
  /// True where the listing names owners (the fake, Linux, Windows; not Wine's netstat).
  virtual bool ListingShowsOurs() = 0;
};

struct NetworkTargetFactory {
  std::string name;
  std::function<std::unique_ptr<NetworkTarget>()> make;
};

inline void PrintTo(const NetworkTargetFactory& factory, std::ostream* out) { *out << factory.name; }

std::unique_ptr<NetworkTarget> MakeNativeNetworkTarget();

}  // namespace platform::contract
