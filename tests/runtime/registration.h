// Finds the registration that a loaded module made with the runtime layer.
#ifndef TESTS_RUNTIME_REGISTRATION_H_
#define TESTS_RUNTIME_REGISTRATION_H_

#include <algorithm>
#include <string>
#include <vector>

#include "host/module.h"
#include "runtime/runtime.h"
#include "tests/resources/resource_expectations.h"

#if !defined(_WIN32)
#include <dlfcn.h>
#endif

namespace dutch::runtime_testing {

// Whether `extension` is the registration of `module`: on Windows it names
// the module's handle; elsewhere its image lies in the module's mapping.
inline bool BelongsTo(const runtime::Extension* extension,
                      const host::Module& module) {
#if defined(_WIN32)
  return extension->module == module.handle();
#else
  Dl_info of_image, of_module;
  return extension->image != nullptr &&
         dladdr(extension->image, &of_image) != 0 &&
         dladdr(reinterpret_cast<void*>(module.GetLangID), &of_module) != 0 &&
         of_image.dli_fbase == of_module.dli_fbase;
#endif
}

// The registrations of `module`, newest first: one while it is loaded.
inline std::vector<const runtime::Extension*> RegistrationsOf(
    const host::Module& module) {
  std::vector<const runtime::Extension*> found;
  for (const runtime::Extension* e : runtime::Extensions()) {
    if (BelongsTo(e, module)) found.push_back(e);
  }
  return found;
}

// "type name language" of each resource, sorted.
inline std::vector<std::string> Keys(
    const std::vector<runtime::Resource>& resources) {
  std::vector<std::string> keys;
  for (const runtime::Resource& r : resources) {
    keys.push_back(resources_testing::ResourceKey(r.type, r.name, r.language));
  }
  std::sort(keys.begin(), keys.end());
  return keys;
}

}  // namespace dutch::runtime_testing

#endif  // TESTS_RUNTIME_REGISTRATION_H_
