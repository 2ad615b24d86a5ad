/* The floors for a run's cost: static C programs that write the bytes of a
   run of COUNT symbols (its first argument) and do nothing else, either in one
   write (FLOOR_ONE_WRITE 1: the least any program can do) or in one write per
   output statement (FLOOR_ONE_WRITE 0: the least a program that shows every
   statement as it ends can do). The benchmark gives each the count the
   program's own run drew, so that both write as many bytes.
     symbols_floor_one_write COUNT */
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* A run draws at most 49 groups of 5 symbols; a few more are allowed. */
enum { kMostPositions = 300, kRule = 82, kVerdict = 60 };
enum { kLongest = 3 * kRule + 3 * kMostPositions + 2 * kMostPositions + 5 * 2 + kVerdict };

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

int main(int argc, char** argv) {
  const int positions = argc == 2 ? atoi(argv[1]) : 0;
  if (positions < 1 || positions > kMostPositions) {
    return 2;
  }
  char rule[kRule];
  memset(rule, '*', 80);
  rule[80] = '\r';
  rule[81] = '\n';
  put("\r\n", 2);
  put(rule, sizeof rule);
  for (int position = 0; position < positions; ++position) {
    put("65 ", 3);
  }
  put("\r\n", 2);
  put("\r\n", 2);
  put(rule, sizeof rule);
  for (int position = 0; position < positions; ++position) {
    put("A ", 2);
  }
  put("\r\n", 2);
  put("\r\n", 2);
  put(rule, sizeof rule);
  put("***************  Slovo \"ONE\" neznaideno!!! ***************\r\n", kVerdict);
  if (FLOOR_ONE_WRITE && write(STDOUT_FILENO, text, held) != (ssize_t)held) {
    _exit(1);
  }
  return 0;
}
