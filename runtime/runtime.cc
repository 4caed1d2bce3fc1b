#include "runtime/runtime.h"

#include <mutex>
#include <string>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace dutch::runtime {
namespace {

// The chain is a head pointer and a mutex, both constant-initialised and
// trivially destroyed, so modules can register from their load hooks before
// this program's own initialisers run, and remove themselves at exit after
// its destructors ran.
std::mutex chain_mutex;
Extension* chain_head = nullptr;

bool IsLinked(const Extension* extension) {
  for (const Extension* e = chain_head; e != nullptr; e = e->next) {
    if (e == extension) return true;
  }
  return false;
}

#if defined(_WIN32)
ResourceId IdOf(LPCWSTR id) {
  if (IS_INTRESOURCE(id)) {
    return ResourceId::Number(
        static_cast<uint16_t>(reinterpret_cast<uintptr_t>(id)));
  }
  return ResourceId::Name(reinterpret_cast<const char16_t*>(id));
}

struct Enumeration {
  const Extension* extension;
  std::vector<Resource>* resources;
};

BOOL CALLBACK OnLanguage(HMODULE module, LPCWSTR type, LPCWSTR name,
                         WORD language, LONG_PTR param) {
  auto* e = reinterpret_cast<Enumeration*>(param);
  HRSRC found = FindResourceExW(module, type, name, language);
  HGLOBAL loaded = found != nullptr ? LoadResource(module, found) : nullptr;
  if (loaded == nullptr) return TRUE;
  Resource resource;
  resource.type = IdOf(type);
  resource.name = IdOf(name);
  resource.language = language;
  resource.data = static_cast<const uint8_t*>(LockResource(loaded));
  resource.size = SizeofResource(module, found);
  resource.extension = e->extension;
  e->resources->push_back(std::move(resource));
  return TRUE;
}

BOOL CALLBACK OnName(HMODULE module, LPCWSTR type, LPWSTR name,
                     LONG_PTR param) {
  EnumResourceLanguagesW(module, type, name, OnLanguage, param);
  return TRUE;
}

BOOL CALLBACK OnType(HMODULE module, LPWSTR type, LONG_PTR param) {
  EnumResourceNamesW(module, type, OnName, param);
  return TRUE;
}
#endif

}  // namespace

std::vector<const Extension*> Extensions() {
  std::lock_guard<std::mutex> lock(chain_mutex);
  std::vector<const Extension*> extensions;
  for (const Extension* e = chain_head; e != nullptr; e = e->next) {
    extensions.push_back(e);
  }
  return extensions;
}

std::vector<Resource> ListResources(const Extension& extension) {
  std::vector<Resource> resources;
  if (extension.image != nullptr) {
    std::vector<ResourceEntry> entries;
    std::string error;
    // The image was read once already when the module registered.
    ParseResImage(extension.image, extension.image_size, &entries, &error);
    for (ResourceEntry& entry : entries) {
      resources.push_back({std::move(entry), &extension});
    }
  }
#if defined(_WIN32)
  if (extension.module != nullptr) {
    HMODULE module = static_cast<HMODULE>(extension.module);
    Enumeration enumeration{&extension, &resources};
    EnumResourceTypesW(module, OnType,
                       reinterpret_cast<LONG_PTR>(&enumeration));
  }
#endif
  return resources;
}

std::optional<Resource> LookUpResource(const ResourceId& type,
                                       const ResourceId& name,
                                       uint16_t language) {
  // The loader's own lookups may take its lock, which a module's load hook
  // holds while it registers: so search a copy of the chain, unlocked.
  for (const Extension* extension : Extensions()) {
    std::optional<Resource> neutral, first;
    for (Resource& resource : ListResources(*extension)) {
      if (!resource.type.Matches(type) || !resource.name.Matches(name)) {
        continue;
      }
      if (resource.language == language) return std::move(resource);
      if (resource.language == 0 && !neutral) neutral = resource;
      if (!first) first = std::move(resource);
    }
    if (neutral) return neutral;
    if (first) return first;
  }
  return std::nullopt;
}

}  // namespace dutch::runtime

using dutch::runtime::Extension;

extern "C" int DutchRtAddExtension(Extension* extension) {
  if (extension == nullptr) return 0;
  if (extension->image != nullptr) {
    std::vector<dutch::runtime::ResourceEntry> entries;
    std::string error;
    if (!dutch::runtime::ParseResImage(extension->image, extension->image_size,
                                       &entries, &error)) {
      return 0;
    }
  }
  std::lock_guard<std::mutex> lock(dutch::runtime::chain_mutex);
  if (dutch::runtime::IsLinked(extension)) return 0;
  extension->next = dutch::runtime::chain_head;
  dutch::runtime::chain_head = extension;
  return 1;
}

extern "C" void DutchRtRemoveExtension(Extension* extension) {
  std::lock_guard<std::mutex> lock(dutch::runtime::chain_mutex);
  for (Extension** link = &dutch::runtime::chain_head; *link != nullptr;
       link = &(*link)->next) {
    if (*link == extension) {
      *link = extension->next;
      extension->next = nullptr;
      return;
    }
  }
}
