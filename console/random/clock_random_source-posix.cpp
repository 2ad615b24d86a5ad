#include "console/random/clock_random_source.h"

#include <cstring>
#include <ctime>

#include <unistd.h>
#if defined(__linux__)
#include <sys/auxv.h>
#endif

namespace symbols {

namespace {

std::uint64_t kernelRandomBytes() {
#if defined(__linux__)
  // Sixteen bytes the kernel placed in this process's memory at its start:
  // reading them is no system call. getauxval gives their address as an
  // integer.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  const auto* bytes = reinterpret_cast<const unsigned char*>(::getauxval(AT_RANDOM));
  if (bytes != nullptr) {
    std::uint64_t value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }
#endif
  return 0;
}

}  // namespace

SeedSources readSeedSources() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const std::uint64_t kernelRandom = kernelRandomBytes();
  // The kernel's bytes already differ between any two processes: the process
  // id, a system call, is read only where they are missing.
  return {static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000U +
              static_cast<std::uint64_t>(now.tv_nsec),
          kernelRandom != 0 ? 0 : static_cast<std::uint64_t>(::getpid()), kernelRandom};
}

}  // namespace symbols
