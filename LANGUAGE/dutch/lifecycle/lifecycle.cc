// Loading and unloading: the module registers itself with the runtime of the
// program that loads it, so that the program's resource lookups find the
// menu and the bitmaps, and removes the registration when it is unloaded.
// The module does not link that runtime; it finds the runtime's two entry
// points by name, and in a program without them it does nothing. The
// FragmentList needs nothing here: it is a namespace-scope object of the
// module, made empty when the module is loaded and destroyed when it is
// unloaded.
#include <cstddef>
#include <string_view>

#include "exports/dutch.h"
#include "runtime/extension.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>

#include "lifecycle/resource_image.h"
#endif

namespace {

using dutch::runtime::AddExtensionFn;
using dutch::runtime::Extension;
using dutch::runtime::RemoveExtensionFn;

// The record is the one dutch.h gives hosts.
static_assert(sizeof(Extension) == sizeof(dutch_extension));
static_assert(offsetof(Extension, next) == offsetof(dutch_extension, next));
static_assert(offsetof(Extension, module) ==
              offsetof(dutch_extension, module));
static_assert(offsetof(Extension, image) == offsetof(dutch_extension, image));
static_assert(offsetof(Extension, image_size) ==
              offsetof(dutch_extension, image_size));
static_assert(std::string_view(dutch::runtime::kAddExtensionName) ==
              DUTCH_ADD_EXTENSION_NAME);
static_assert(std::string_view(dutch::runtime::kRemoveExtensionName) ==
              DUTCH_REMOVE_EXTENSION_NAME);

// Zero-initialised, with no constructor or destructor, so it is there before
// any initialiser of the module runs and after every destructor ran.
Extension registration;
RemoveExtensionFn remove_extension;

void* FindRuntimeEntry(const char* name) {
#if defined(_WIN32)
  // The runtime is linked into the program, which exports its entry points.
  return reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(nullptr), name));
#else
  return dlsym(RTLD_DEFAULT, name);
#endif
}

void Register(void* module) {
  auto add = reinterpret_cast<AddExtensionFn>(
      FindRuntimeEntry(dutch::runtime::kAddExtensionName));
  auto remove = reinterpret_cast<RemoveExtensionFn>(
      FindRuntimeEntry(dutch::runtime::kRemoveExtensionName));
  if (add == nullptr || remove == nullptr) return;
  registration.module = module;
#if !defined(_WIN32)
  registration.image = dutch::lifecycle::kResourceImage;
  registration.image_size = dutch::lifecycle::kResourceImageSize;
#endif
  if (add(&registration)) remove_extension = remove;
}

void Unregister() {
  if (remove_extension == nullptr) return;
  remove_extension(&registration);
  remove_extension = nullptr;
}

#if !defined(_WIN32)
__attribute__((constructor)) void OnLoad() { Register(nullptr); }
__attribute__((destructor)) void OnUnload() { Unregister(); }
#endif

}  // namespace

#if defined(_WIN32)
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason,
                               LPVOID reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    Register(instance);
  } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
    // Only on FreeLibrary: when the process ends (reserved set), other
    // threads are gone, perhaps holding the runtime's lock, and the chain
    // ends with the process anyway.
    Unregister();
  }
  return TRUE;
}
#endif
