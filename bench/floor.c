/* The floor for a run's cost: a static C program that makes the same write
   calls as an average run of 118 positions, and does nothing else. */
#include <string.h>
#include <unistd.h>

enum { kPositions = 118 };

static void put(const char* bytes, size_t size) {
  if (write(STDOUT_FILENO, bytes, size) != (ssize_t)size) {
    _exit(1);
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
  return 0;
}
