// Draws the three button strips of the formula palette and writes them as
// the module's bitmap resources.
//
//   make_bitmaps DIR                 writes bitmap177.bmp, 178 and 179 to DIR
//   make_bitmaps --check DIR         exits 1 if the files in DIR differ
//   make_bitmaps --contact-sheet F   writes an enlarged, numbered PNG to F
//   make_bitmaps --scale N ...       magnification of the sheet (default 6)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "contact_sheet.h"
#include "image_files.h"
#include "strips.h"

namespace dutch::bitmaps {
namespace {

std::optional<std::vector<uint8_t>> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out)
    std::fprintf(stderr, "make_bitmaps: cannot write %s\n", path.c_str());
  return static_cast<bool>(out);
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

int Usage() {
  std::fprintf(stderr,
               "usage: make_bitmaps [--scale N] [--contact-sheet FILE.png] "
               "[--check DIR] [DIR]\n");
  return 2;
}

int Run(int argc, char** argv) {
  std::optional<std::string> out_dir;
  std::optional<std::string> check_dir;
  std::optional<std::string> sheet_path;
  int scale = 6;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--check" && has_value) {
      check_dir = argv[++i];
    } else if (arg == "--contact-sheet" && has_value) {
      sheet_path = argv[++i];
    } else if (arg == "--scale" && has_value) {
      scale = std::atoi(argv[++i]);
      if (scale < 1 || scale > 16) return Usage();
    } else if (!arg.starts_with("-") && !out_dir) {
      out_dir = arg;
    } else {
      return Usage();
    }
  }
  if (!out_dir && !check_dir && !sheet_path) return Usage();

  const std::vector<Strip> strips = DrawStrips();
  if (out_dir) {
    for (const Strip& strip : strips) {
      if (!WriteFile(*out_dir + "/" + FileName(strip),
                     EncodeBmp(Join(strip)))) {
        return 1;
      }
    }
  }
  if (sheet_path && !WriteFile(*sheet_path, ContactSheetPng(strips, scale))) {
    return 1;
  }
  if (check_dir && !Check(strips, *check_dir)) return 1;
  return 0;
}

}  // namespace
}  // namespace dutch::bitmaps

int main(int argc, char** argv) { return dutch::bitmaps::Run(argc, argv); }
