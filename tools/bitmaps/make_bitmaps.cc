// Draws the three button strips of the formula palette and writes them as
// the module's bitmap resources.
//
//   make_bitmaps DIR                 writes bitmap177.bmp, 178 and 179 to DIR
//   make_bitmaps --check DIR         exits 1 if the files in DIR differ
//   make_bitmaps --contact-sheet F   writes an enlarged, numbered PNG to F
//   make_bitmaps --scale N ...       magnification of the sheet (default 6)
//   make_bitmaps --help
#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CLI/CLI.hpp"
#include "contact_sheet.h"
#include "image_files.h"
#include "strips.h"
#include "tools/common/write_whole.h"

namespace dutch::bitmaps {
namespace {

std::optional<std::vector<uint8_t>> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::string error;
  bool written = tools::WriteWhole(
      path,
      std::string_view(reinterpret_cast<const char*>(bytes.data()),
                       bytes.size()),
      &error);
  if (!written) std::fprintf(stderr, "make_bitmaps: %s\n", error.c_str());
  return written;
}

// Compares every strip with its file in `dir`; reports each difference.
bool Check(const std::vector<Strip>& strips, const std::string& dir) {
  bool same = true;
  for (const Strip& strip : strips) {
    const std::string path = dir + "/" + FileName(strip);
    const std::vector<uint8_t> expected = EncodeBmp(Join(strip));
    const auto actual = ReadFile(path);
    if (!actual) {
      std::fprintf(stderr, "make_bitmaps: %s is missing\n", path.c_str());
      same = false;
      continue;
    }
    if (*actual == expected) continue;
    size_t first = 0;
    while (first < actual->size() && first < expected.size() &&
           (*actual)[first] == expected[first]) {
      ++first;
    }
    std::fprintf(stderr,
                 "make_bitmaps: %s differs from the generator's output "
                 "(%zu bytes, expected %zu; first difference at byte %zu); "
                 "run make_bitmaps %s to regenerate\n",
                 path.c_str(), actual->size(), expected.size(), first,
                 dir.c_str());
    same = false;
  }
  return same;
}

// Parses the options and does what they ask. Returns 0 when done, 1 when a
// file could not be written or the check found a difference, 2 for a usage
// error.
int Run(int argc, char** argv) {
  CLI::App app(
      "Draws the palette strips (bitmaps 177, 178 and 179) and writes them "
      "as .bmp files, checks written files against the drawings, or writes "
      "an enlarged, numbered contact sheet for review.",
      "make_bitmaps");
  std::string out_dir;
  std::string check_dir;
  std::string sheet_path;
  int scale = 6;
  app.add_option("DIR", out_dir,
                 "write bitmap177.bmp, bitmap178.bmp and bitmap179.bmp here");
  app.add_option("--check", check_dir,
                 "exit 1 if the bitmaps in this folder differ from the "
                 "drawings")
      ->type_name("DIR");
  app.add_option("--contact-sheet", sheet_path,
                 "write the enlarged, numbered sheet as PNG to this file")
      ->type_name("FILE.png");
  app.add_option("--scale", scale, "magnification of the sheet")
      ->check(CLI::Range(1, 16))
      ->default_val(6)
      ->type_name("N");
  try {
    app.parse(argc, argv);
    if (out_dir.empty() && check_dir.empty() && sheet_path.empty()) {
      throw CLI::RequiredError(
          "one of DIR, --check DIR or --contact-sheet FILE.png");
    }
  } catch (const CLI::ParseError& error) {
    if (error.get_exit_code() == 0) return app.exit(error);
    std::fprintf(stderr, "make_bitmaps: %s (see make_bitmaps --help)\n",
                 error.what());
    return 2;
  }

  const std::vector<Strip> strips = DrawStrips();
  if (!out_dir.empty()) {
    for (const Strip& strip : strips) {
      if (!WriteFile(out_dir + "/" + FileName(strip), EncodeBmp(Join(strip)))) {
        return 1;
      }
    }
  }
  if (!sheet_path.empty()) {
    std::vector<uint8_t> png;
    try {
      png = ContactSheetPng(strips, scale);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "make_bitmaps: %s\n", error.what());
      return 1;
    }
    if (!WriteFile(sheet_path, png)) return 1;
  }
  if (!check_dir.empty() && !Check(strips, check_dir)) return 1;
  return 0;
}

}  // namespace
}  // namespace dutch::bitmaps

int main(int argc, char** argv) { return dutch::bitmaps::Run(argc, argv); }
