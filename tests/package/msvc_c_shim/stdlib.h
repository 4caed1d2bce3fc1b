/* <stdlib.h> from msvcrt.dll (see stdio.h). */
#ifndef MSVC_C_SHIM_STDLIB_H_
#define MSVC_C_SHIM_STDLIB_H_
#include <stddef.h>
__declspec(dllimport) void* __cdecl calloc(size_t count, size_t size);
__declspec(dllimport) void __cdecl free(void* block);
#endif
