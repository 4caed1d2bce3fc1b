// The class-library runtime of a program that loads language modules, as far
// as those modules need it: the chain of registered extension modules and
// resource lookups across it.
//
// Linking this library into a program makes the program a host in which a
// language module registers itself when it is loaded (see extension.h): the
// two entry points are exported from the program. Lookups search the
// registered modules newest first and return pointers into the module found,
// valid while that module stays loaded.
#ifndef RUNTIME_RUNTIME_H_
#define RUNTIME_RUNTIME_H_

#include <cstdint>
#include <optional>
#include <vector>

#include "runtime/extension.h"
#include "runtime/res_image.h"

namespace dutch::runtime {

// A resource and the registration it was found in.
struct Resource : ResourceEntry {
  const Extension* extension;
};

// The registered modules, newest first.
std::vector<const Extension*> Extensions();

// Every resource of one registered module, in the order the module holds them.
std::vector<Resource> ListResources(const Extension& extension);

// The resource of `type` and `name` in the newest registered module that has
// one of that type and name. Of its languages, takes `language` if the
// module has it, else the neutral one (0), else the first it has: so a
// lookup in any language finds a neutral resource.
std::optional<Resource> LookUpResource(const ResourceId& type,
                                       const ResourceId& name,
                                       uint16_t language);

}  // namespace dutch::runtime

// The entry points that modules find by name (see extension.h), exported
// from the program that links this library.
#if defined(_WIN32)
#define DUTCH_RT_EXPORT __declspec(dllexport)
#else
#define DUTCH_RT_EXPORT __attribute__((visibility("default")))
#endif
extern "C" {
DUTCH_RT_EXPORT int DutchRtAddExtension(dutch::runtime::Extension* extension);
DUTCH_RT_EXPORT void DutchRtRemoveExtension(
    dutch::runtime::Extension* extension);
}

#endif  // RUNTIME_RUNTIME_H_
