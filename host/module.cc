#include "host/module.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "host/utf8.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#endif

namespace dutch::host {
namespace {

#if defined(_WIN32)
// `path` is UTF-8; Windows takes it as UTF-16, so that any name loads.
void* OpenLibrary(const std::string& path, std::string* error) {
  std::u16string wide = FromUtf8(path);
  HMODULE handle = LoadLibraryW(reinterpret_cast<const wchar_t*>(wide.c_str()));
  if (handle == nullptr) {
    *error = "cannot load " + path + " (error " +
             std::to_string(GetLastError()) + ")";
  }
  return reinterpret_cast<void*>(handle);
}
void* FindSymbol(void* handle, const char* name) {
  return reinterpret_cast<void*>(
      GetProcAddress(static_cast<HMODULE>(handle), name));
}
void CloseLibrary(void* handle) { FreeLibrary(static_cast<HMODULE>(handle)); }
#else
void* OpenLibrary(const std::string& path, std::string* error) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) *error = dlerror();
  return handle;
}
void* FindSymbol(void* handle, const char* name) { return dlsym(handle, name); }
void CloseLibrary(void* handle) { dlclose(handle); }
#endif

std::string ProgramDirectory() {
#if defined(_WIN32)
  wchar_t path[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::string result = ToUtf8(
      std::u16string_view(reinterpret_cast<const char16_t*>(path), length));
  size_t slash = result.find_last_of("\\/");
#else
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
  std::string result(path, length > 0 ? length : 0);
  size_t slash = result.find_last_of('/');
#endif
  return slash == std::string::npos ? "." : result.substr(0, slash);
}

}  // namespace

const char* Module::FileName() {
#if defined(_WIN32)
  return "dutch.dll";
#else
  return "libdutch.so";
#endif
}

std::string Module::DefaultPath() {
  return ProgramDirectory() + "/" + FileName();
}

std::unique_ptr<Module> Module::Load(const std::string& path,
                                     std::string* error) {
  std::unique_ptr<Module> module(new Module);
  // A file that is there is loaded as that file; the loaders search their
  // own paths, not the current folder, for a bare name.
  std::string file = path;
  std::error_code ignored;
  std::filesystem::path named(FromUtf8(path));
  if (std::filesystem::is_regular_file(named, ignored)) {
    std::filesystem::path absolute = std::filesystem::absolute(named, ignored);
    if (!absolute.empty()) file = ToUtf8(absolute.u16string());
  }
  module->handle_ = OpenLibrary(file, error);
  if (module->handle_ == nullptr) return nullptr;
  bool complete = true;
  auto bind = [&](auto& slot, const char* name) {
    void* symbol = FindSymbol(module->handle_, name);
    if (symbol == nullptr && complete) {
      *error = path + " does not export " + name;
      complete = false;
    }
    slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(symbol);
  };
  bind(module->PrepareSound, "PrepareSound");
  bind(module->Sound, "Sound");
  bind(module->OrderFormula, "OrderFormula");
  bind(module->OrderCommentsArray, "OrderCommentsArray");
  bind(module->OrderAxis, "OrderAxis");
  bind(module->OrderTable, "OrderTable");
  bind(module->OrderGraph2D, "OrderGraph2D");
  bind(module->GetLangID, "GetLangID");
  bind(module->GetFloatDelimiter, "GetFloatDelimiter");
  bind(module->HasDutchLogarithm, "HasDutchLogarithm");
  bind(module->SetLogFont, "SetLogFont");
  bind(module->SetFormulaLogFont, "SetFormulaLogFont");
  bind(module->SetCommLogFont, "SetCommLogFont");
  bind(module->GetFontFile, "GetFontFile");
  bind(module->GetFormulaFontFile, "GetFormulaFontFile");
  bind(module->GetCommentsFontFile, "GetCommentsFontFile");
  if (!complete) return nullptr;
  return module;
}

Module::~Module() {
  if (handle_ != nullptr) CloseLibrary(handle_);
}

Module& SharedModule() {
  static Module* module = [] {
    const char* from_environment = std::getenv("DUTCH_MODULE");
    std::string path = from_environment != nullptr && *from_environment
                           ? from_environment
                           : Module::DefaultPath();
    std::string error;
    std::unique_ptr<Module> loaded = Module::Load(path, &error);
    if (loaded == nullptr) {
      std::fprintf(stderr, "dutch host: %s\n", error.c_str());
      std::exit(2);
    }
    return loaded.release();
  }();
  return *module;
}

}  // namespace dutch::host
