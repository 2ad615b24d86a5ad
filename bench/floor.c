/* The floors for a run's cost: static C programs that write the bytes of an
   average run (118 positions) and do nothing else, either in one write
   (FLOOR_ONE_WRITE 1: the least any program can do) or in one write per output
   statement (FLOOR_ONE_WRITE 0: the least a program that shows every statement
   as it ends can do). */
#include <string.h>
#include <unistd.h>

enum { kPositions = 118, kLongest = 1600 };

static char text[kLongest];
static size_t held;

static void put(const char* bytes, size_t size) {
  memcpy(text + held, bytes, size);
  held += size;
  if (!FLOOR_ONE_WRITE) {
    if (write(STDOUT_FILENO, text, held) != (ssize_t)held) {
      _exit(1);
    }
    held = 0;
  }
}

int main(void) {
  char rule[82];
  memset(rule, '*', 80);
  rule[80] = '\r';
  rule[81] = '\n';
  put("\r\n", 2);
  put(rule, sizeof rule);
  for (int position = 0; position < kPositions; ++position) {
    put("65 ", 3);
  }
  put("\r\n", 2);
  put("\r\n", 2);
  put(rule, sizeof rule);
  for (int position = 0; position < kPositions; ++position) {
    put("A ", 2);
  }
  put("\r\n", 2);
  put("\r\n", 2);
  put(rule, sizeof rule);
  put("***************  Slovo \"ONE\" neznaideno!!! ***************\r\n", 60);
  if (FLOOR_ONE_WRITE && write(STDOUT_FILENO, text, held) != (ssize_t)held) {
    _exit(1);
  }
  return 0;
}
