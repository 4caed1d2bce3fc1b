/* <string.h> from msvcrt.dll (see stdio.h). */
#ifndef MSVC_C_SHIM_STRING_H_
#define MSVC_C_SHIM_STRING_H_
#include <stddef.h>
void* __cdecl memcpy(void* to, const void* from, size_t size);
void* __cdecl memset(void* to, int value, size_t size);
#endif
