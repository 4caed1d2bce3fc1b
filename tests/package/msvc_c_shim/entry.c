/* The entry point of a C program linked with no C runtime start-up: calls
 * main, flushes msvcrt's streams and ends the process with main's status. */
#include <stdio.h>

__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(
    unsigned status);
int main(int argc, char** argv);

void __stdcall ProgramEntry(void) {
  static char name[] = "host";
  static char* argv[] = {name, NULL};
  int status = main(1, argv);
  fflush(NULL);
  ExitProcess((unsigned)status);
}
