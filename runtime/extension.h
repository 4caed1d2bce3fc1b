// What a language module and the runtime of the program that loads it agree
// on. The module does not link the runtime: when it is loaded it looks the
// two entry points below up by name in the process (the program's own export
// table on Windows, the global symbol scope on Linux) and, when they are
// there, registers itself; when it is unloaded it removes that registration.
// With no runtime in the process the module does nothing.
#ifndef RUNTIME_EXTENSION_H_
#define RUNTIME_EXTENSION_H_

#include <cstdint>

namespace dutch::runtime {

// One registered module. The record lives in the module's own memory and the
// runtime links it into its chain, so registering allocates nothing; the
// module must remove it before the memory goes away.
struct Extension {
  // The runtime's link to the next older registration; null when not linked.
  Extension* next;
  // Windows: the module's handle, whose resource section answers lookups.
  void* module;
  // Otherwise (or as well): the module's resources as a .res image (the
  // records windres writes, DWORD aligned), which then answers lookups.
  const void* image;
  uint32_t image_size;
};

// int AddExtension(Extension*): links the record in as the newest
// registration; 0 if it is already linked or its image is malformed.
using AddExtensionFn = int (*)(Extension*);
// void RemoveExtension(Extension*): unlinks the record; nothing if not linked.
using RemoveExtensionFn = void (*)(Extension*);

inline constexpr char kAddExtensionName[] = "DutchRtAddExtension";
inline constexpr char kRemoveExtensionName[] = "DutchRtRemoveExtension";

}  // namespace dutch::runtime

#endif  // RUNTIME_EXTENSION_H_
