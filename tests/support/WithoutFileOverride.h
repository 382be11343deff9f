// Runs a stretch of a test as an account that file permissions bind, even when the test
// runs as root: cases about refused reads and changes would otherwise see root pass
// every permission check and prove nothing.
#pragma once

#include <cstdint>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testing_support {

/// While it lives, the calling thread has neither CAP_DAC_OVERRIDE nor
/// CAP_DAC_READ_SEARCH in its effective set, so a file's mode holds for it as for any
/// account. The capabilities stay permitted and come back when it goes. Capabilities
/// belong to threads: other threads keep theirs. Without them in the first place
/// (an unprivileged run) it changes nothing.
class WithoutFileOverride {
 public:
  WithoutFileOverride() {
    if (!Get(saved_)) return;
    __user_cap_data_struct lowered[_LINUX_CAPABILITY_U32S_3];
    for (int i = 0; i < _LINUX_CAPABILITY_U32S_3; ++i) lowered[i] = saved_[i];
    lowered[0].effective &= ~(Bit(CAP_DAC_OVERRIDE) | Bit(CAP_DAC_READ_SEARCH));
    lowered_ = Set(lowered);
  }
  ~WithoutFileOverride() {
    if (lowered_) Set(saved_);
  }
  WithoutFileOverride(const WithoutFileOverride&) = delete;
  WithoutFileOverride& operator=(const WithoutFileOverride&) = delete;

  /// False when the capabilities could not be lowered (the case then proves nothing).
  bool Lowered() const { return lowered_ || !hadOverride_; }

 private:
  static uint32_t Bit(int capability) { return 1u << capability; }
  bool Get(__user_cap_data_struct* data) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    if (::syscall(SYS_capget, &header, data) != 0) return false;
    hadOverride_ = (data[0].effective & (Bit(CAP_DAC_OVERRIDE) | Bit(CAP_DAC_READ_SEARCH))) != 0;
    return hadOverride_;
  }
  static bool Set(__user_cap_data_struct* data) {
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
  }

  __user_cap_data_struct saved_[_LINUX_CAPABILITY_U32S_3]{};
  bool hadOverride_ = false;
  bool lowered_ = false;
};

}  // namespace testing_support
