#!/usr/bin/env bash
# Installs what the build, the tests and the tools need on a Debian 12 machine.
# Idempotent and non-interactive: packages already present are left alone.
#
#   setup.sh             what the build and the tests need
#   setup.sh --fixtures  also the tools that make the document fixtures
#                        (pandoc, LaTeXML, LibreOffice Writer and Math)
set -euo pipefail

packages=(
  cmake ninja-build googletest
  g++ g++-multilib
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  wine wine32:i386
  libbenchmark-dev:i386 libicu-dev:i386 libpugixml-dev:i386
  libicu-dev:amd64 pkg-config
  clang libclang-rt-14-dev lld
  espeak-ng unzip libz-mingw-w64-dev zlib1g-dev:i386
  libcli11-dev nlohmann-json3-dev libpng-dev:i386 libsndfile1-dev:i386
  libboost1.74-dev chromium chromium-driver python3-selenium
)
if [ "${1:-}" = --fixtures ]; then
  packages+=(pandoc latexml libreoffice-writer-nogui libreoffice-math-nogui zip)
fi

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  "${sudo_cmd[@]}" dpkg --add-architecture i386
  need_update=1
fi

missing=()
for p in "${packages[@]}"; do
  name=${p%%:*}
  arch=${p#*:}
  [ "$arch" = "$p" ] && arch=""
  query=$name
  [ -n "$arch" ] && query="$name:$arch"
  if ! dpkg-query -W -f='${Status}' "$query" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
echo "setup: all packages present"
