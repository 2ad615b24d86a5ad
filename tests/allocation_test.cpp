// Counts every heap allocation in the process around a whole run with the real
// console and random source. Built only without sanitizers, which bring their
// own allocator.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <fcntl.h>
#include <unistd.h>

#include "app/run_exercise.h"
#include "app/run_storage.h"
#include "console/output/output_console.h"
#include "console/random/clock_random_source.h"
#include "tests/support/program_console.h"

extern "C" {
// The C library's own entry points. The replacements below forward to them, because calling malloc
// from inside malloc would recurse without end.
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* pointer, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* pointer);
}

namespace {
// Both are initialised at compile time, so an allocation made during program start-up already
// finds them valid.
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

// Runs inside every allocation call, so it must not allocate itself.
void count() {
  if (counting.load(std::memory_order_relaxed)) {
    allocations.fetch_add(1, std::memory_order_relaxed);
  }
}
}  // namespace

// Every allocation of the process, the C++ runtime's operator new included,
// comes through these.
extern "C" {
void* malloc(std::size_t size) {
  count();
  return __libc_malloc(size);
}
// The parameter is not named count, which would hide the function called in the body.
void* calloc(std::size_t countOf, std::size_t size) {
  count();
  return __libc_calloc(countOf, size);
}
void* realloc(void* pointer, std::size_t size) {
  count();
  return __libc_realloc(pointer, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
  count();
  return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  count();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  count();
  *out = __libc_memalign(alignment, size);
  // posix_memalign returns its error number instead of a null pointer.
  return *out != nullptr ? 0 : ENOMEM;
}
// Frees are not counted, but they must go to the same allocator that the replacements above take
// memory from.
void free(void* pointer) {
  __libc_free(pointer);
}
}

namespace symbols {
namespace {

// Takes a plain function pointer, so passing the work in cannot allocate. The total is reset
// before counting starts and covers all threads, not just this one.
long allocationsDuring(void (*work)()) {
  allocations = 0;
  counting = true;
  work();
  counting = false;
  return allocations;
}

TEST(AllocationTest, TheCounterSeesAnAllocation) {
  EXPECT_GE(allocationsDuring([] {
              // The volatile pointer keeps the compiler from removing the unused new and delete
              // pair, which would leave nothing to count.
              int* volatile number = new int(5);
              delete number;
            }),
            1);
}

// A whole run into /dev/null and a failed one into /dev/full, with either
// flush policy, and the exit status each gave.
struct RunCase {
  const char* name;
  const char* device;
  FlushPolicy flush;
  int status;
};

// GoogleTest finds this overload by its name and prints the case's name instead of its raw bytes.
void PrintTo(const RunCase& runCase, std::ostream* out) {
  *out << runCase.name;
}

class RunAllocationTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(RunAllocationTest, ARunAllocatesNothing) {
  static RunCase runCase;
  static int status = -1;
  runCase = GetParam();
  if (::access(runCase.device, W_OK) != 0) {
    GTEST_SKIP() << "this system has no " << runCase.device;
  }
  const long during = allocationsDuring([] {
    const int output = ::open(runCase.device, O_WRONLY | O_CLOEXEC);
    support::ProgramConsole program({output, output, runCase.flush});
    ClockRandomSource random;
    status = support::runExerciseOn(program.console, random);
    ::close(output);
  });
  EXPECT_EQ(status, GetParam().status);
  EXPECT_EQ(during, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, RunAllocationTest,
    ::testing::Values(
        RunCase{"WholeRunIntoDevNull", "/dev/null", FlushPolicy::WholeRun, 0},
        RunCase{"EachStatementIntoDevNull", "/dev/null", FlushPolicy::EachStatement, 0},
        RunCase{"WholeRunIntoDevFull", "/dev/full", FlushPolicy::WholeRun, 110},
        RunCase{"EachStatementIntoDevFull", "/dev/full", FlushPolicy::EachStatement, 110}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace symbols
