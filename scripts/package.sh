#!/usr/bin/env bash
# Makes the release packages in build/package/:
#   dutch-VERSION-win32.zip         dutch.dll, speak.exe, dutch.h, dutch.def,
#                                   examples/host.c, the docs, the contact
#                                   sheet, README.txt
#   dutch-VERSION-linux-i386.tar.gz libdutch.so, speak and the same files
# each with a -debug archive of the programs' debug sections beside it.
# Builds both modules, checks that a second build in another folder gives
# the same module bytes and that no build path is embedded, then unpacks
# each package into an empty folder and runs speak from it, and builds and
# runs the sample host there against speak's readings.
#
#   scripts/package.sh
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
jobs=$(nproc)
out=build/package
extras=$root/$out/extras

# Files only the Linux build makes, for both packages.
rm -rf "$out"
mkdir -p "$extras"
cmake --preset linux -DDUTCH_PACKAGE_EXTRAS="$extras" >/dev/null
cmake --build --preset linux -j "$jobs"
cp build/linux/tools/bitmaps/contact_sheet.png "$extras/"
if build/linux/bin/speak --help | grep -qE '^ +bank( |$)'; then
  build/linux/bin/speak bank script "$extras/recording_script.csv"
fi
cmake --preset windows -DDUTCH_PACKAGE_EXTRAS="$extras" >/dev/null
cmake --build --preset windows -j "$jobs"

# The same sources built in a second folder must give the same bytes.
status=0
for preset in linux windows; do
  again=build/$preset-again
  cmake --preset "$preset" -B "$again" >/dev/null
  cmake --build "$again" -j "$jobs" --target dutch dutch_release >/dev/null
  for file in build/$preset/bin/*dutch.{dll,so} build/$preset/release/*dutch.{dll,so}; do
    [ -f "$file" ] || continue
    twin=$again/${file#build/$preset/}
    if cmp -s "$file" "$twin"; then
      echo "package: $file is the same in $again ($(stat -c %s "$file") bytes)"
    else
      echo "package: $file differs from $twin: the build is not reproducible"
      status=1
    fi
    if strings -a "$file" | grep -qF "$root"; then
      echo "package: $file holds the build path $root"
      status=1
    fi
  done
done
[ "$status" -eq 0 ] || exit 1

for preset in linux windows; do
  (cd "build/$preset" && cpack -B "$root/$out" >/dev/null)
done
rm -rf "$out/_CPack_Packages"

# Each package tried where it lands, and by a host developer who has
# nothing but the package (tests/package/integrate_from_package.py).
for preset in linux windows; do
  ctest --preset "$preset" -R '^(package_runs_where_it_lands|package_integrates_as_a_host|wine_session_.*)$' \
    --output-on-failure >/dev/null
done
for package in "$out"/dutch-*; do
  echo "package: $package ($(stat -c %s "$package") bytes)"
done
unzip -l "$out"/dutch-*-win32.zip
