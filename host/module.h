// Loads the module as the host does: by file, then every export by its name.
#ifndef HOST_MODULE_H_
#define HOST_MODULE_H_

#include <memory>
#include <string>

#include "exports/exports.h"

namespace dutch::host {

// The sixteen exports of a loaded module. Unloads the module when destroyed.
class Module {
 public:
  // Loads the library at `path` and looks up all sixteen names. On failure
  // returns null and sets `error` to a one-line reason.
  static std::unique_ptr<Module> Load(const std::string& path,
                                      std::string* error);
  // The module beside the running program: libdutch.so or dutch.dll.
  static std::string DefaultPath();
  // The file name of the module for this platform.
  static const char* FileName();

  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  PrepareSoundFn PrepareSound = nullptr;
  SoundFn Sound = nullptr;
  OrderFormulaFn OrderFormula = nullptr;
  OrderCommentsArrayFn OrderCommentsArray = nullptr;
  OrderAxisFn OrderAxis = nullptr;
  OrderTableFn OrderTable = nullptr;
  OrderGraph2DFn OrderGraph2D = nullptr;
  GetLangIDFn GetLangID = nullptr;
  GetFloatDelimiterFn GetFloatDelimiter = nullptr;
  HasDutchLogarithmFn HasDutchLogarithm = nullptr;
  SetLogFontFn SetLogFont = nullptr;
  SetLogFontFn SetFormulaLogFont = nullptr;
  SetLogFontFn SetCommLogFont = nullptr;
  GetFontFileFn GetFontFile = nullptr;
  GetFontFileFn GetFormulaFontFile = nullptr;
  GetFontFileFn GetCommentsFontFile = nullptr;

  void* handle() const { return handle_; }

 private:
  Module() = default;
  void* handle_ = nullptr;
};

// The module every test and tool of this process shares, loaded once from
// DUTCH_MODULE if set, else from DefaultPath(). Aborts with a message when
// it cannot be loaded.
Module& SharedModule();

}  // namespace dutch::host

#endif  // HOST_MODULE_H_
