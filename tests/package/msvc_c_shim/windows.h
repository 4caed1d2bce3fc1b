/* <windows.h>: the two loader functions the sample host calls. */
#ifndef MSVC_C_SHIM_WINDOWS_H_
#define MSVC_C_SHIM_WINDOWS_H_
#include <stddef.h>
typedef struct HINSTANCE__* HMODULE;
typedef int(__stdcall* FARPROC)(void);
__declspec(dllimport) HMODULE __stdcall LoadLibraryW(const wchar_t* name);
__declspec(dllimport) FARPROC __stdcall GetProcAddress(HMODULE module,
                                                      const char* name);
#endif
