// Included before every source of a build without Linux's extras. The C
// library still declares Linux's names; the one the program asks for by name,
// SI_KERNEL (a signal sent by the kernel, as for a key typed on a terminal),
// is hidden once <signal.h> has defined it, so that no later include brings
// it back.
#include <signal.h>
#undef SI_KERNEL
// With SYMBOLS_WITHOUT_ECHOCTL defined too (added to the build's CMAKE_CXX_FLAGS),
// the build is that of a system whose terminals name no mode for echoing
// control keys: ECHOCTL is hidden the same way, and the program writes ^C
// itself. Without it the build stays that of the usual such system, which
// names ECHOCTL, so that the ^C decision for a signal it cannot tell from a
// typed key is still tried.
#ifdef SYMBOLS_WITHOUT_ECHOCTL
#include <termios.h>
#undef ECHOCTL
#endif
