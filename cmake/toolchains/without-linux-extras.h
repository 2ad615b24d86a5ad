// Included before every source of a build without Linux's extras. The C
// library still declares Linux's names; the one the program asks for by name,
// SI_KERNEL (a signal sent by the kernel, as for a key typed on a terminal),
// is hidden once <signal.h> has defined it, so that no later include brings
// it back.
#include <signal.h>
#undef SI_KERNEL
