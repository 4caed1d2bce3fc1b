/* <windows.h>: the loader and resource functions the sample host calls. */
#ifndef MSVC_C_SHIM_WINDOWS_H_
#define MSVC_C_SHIM_WINDOWS_H_
#include <stddef.h>
typedef struct HINSTANCE__* HMODULE;
typedef struct HRSRC__* HRSRC;
typedef struct HMENU__* HMENU;
typedef struct HBITMAP__* HBITMAP;
typedef void* HGLOBAL;
typedef int(__stdcall* FARPROC)(void);
#define MAKEINTRESOURCEW(number) ((const wchar_t*)(size_t)(unsigned short)(number))
__declspec(dllimport) HMODULE __stdcall LoadLibraryW(const wchar_t* name);
__declspec(dllimport) HMODULE __stdcall GetModuleHandleW(const wchar_t* name);
__declspec(dllimport) int __stdcall FreeLibrary(HMODULE module);
__declspec(dllimport) FARPROC __stdcall GetProcAddress(HMODULE module,
                                                      const char* name);
__declspec(dllimport) HRSRC __stdcall FindResourceW(HMODULE module,
                                                    const wchar_t* name,
                                                    const wchar_t* type);
__declspec(dllimport) HRSRC __stdcall FindResourceExW(HMODULE module,
                                                      const wchar_t* type,
                                                      const wchar_t* name,
                                                      unsigned short language);
__declspec(dllimport) HGLOBAL __stdcall LoadResource(HMODULE module,
                                                     HRSRC resource);
__declspec(dllimport) void* __stdcall LockResource(HGLOBAL loaded);
__declspec(dllimport) unsigned long __stdcall SizeofResource(HMODULE module,
                                                             HRSRC resource);
/* user32.dll */
__declspec(dllimport) HMENU __stdcall LoadMenuW(HMODULE module,
                                                const wchar_t* name);
__declspec(dllimport) int __stdcall GetMenuItemCount(HMENU menu);
__declspec(dllimport) HBITMAP __stdcall LoadBitmapW(HMODULE module,
                                                    const wchar_t* name);
#endif
