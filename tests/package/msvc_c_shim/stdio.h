/* <stdio.h> for a C program built in the Microsoft ABI with no C library
 * of its own: what the sample host uses, from msvcrt.dll, which every
 * Windows (and Wine) has. Its FILE records are 32 bytes, in _iob. */
#ifndef MSVC_C_SHIM_STDIO_H_
#define MSVC_C_SHIM_STDIO_H_
#include <stddef.h>
typedef struct { char opaque[32]; } FILE;
__declspec(dllimport) extern FILE _iob[];
#define stdout (&_iob[1])
#define stderr (&_iob[2])
__declspec(dllimport) int __cdecl printf(const char* format, ...);
__declspec(dllimport) int __cdecl fprintf(FILE* file, const char* format, ...);
/* msvcrt.dll has no snprintf; its _snprintf differs only when the text is
 * cut, which the sample host's never is. */
__declspec(dllimport) int __cdecl _snprintf(char* to, size_t size,
                                            const char* format, ...);
#define snprintf _snprintf
__declspec(dllimport) int __cdecl putchar(int c);
__declspec(dllimport) int __cdecl fflush(FILE* file);
#endif
