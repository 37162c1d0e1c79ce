# Shared by the scripts: where things are, and the Debian packages a build needs.
# Source it; it defines ROOT and ensure_packages.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
JOBS="${JOBS:-$(nproc 2>/dev/null || echo 2)}"

# Debian packages for building and testing (Debian package : a file it provides).
PROTKIT_BUILD_PACKAGES=(
  "cmake:/usr/bin/cmake"
  "g++:/usr/bin/g++"
  "make:/usr/bin/make"
  "pkg-config:/usr/bin/pkg-config"
  "libgtest-dev:/usr/include/gtest/gtest.h"
  "libgmock-dev:/usr/include/gmock/gmock.h"
  "libbenchmark-dev:/usr/include/benchmark/benchmark.h"
  "liblapack-dev:/usr/lib/x86_64-linux-gnu/liblapack.so"
  "libblas-dev:/usr/lib/x86_64-linux-gnu/libblas.so"
  "libcli11-dev:/usr/include/CLI/CLI.hpp"
  "dpkg-dev:/usr/bin/dpkg-shlibdeps"
  "lintian:/usr/bin/lintian"
  "libparasail-dev:/usr/include/parasail.h"
  "tm-align:/usr/bin/TMalign"
  "zlib1g-dev:/usr/include/zlib.h"
  "libdeflate-dev:/usr/include/libdeflate.h"
  "libcairo2-dev:/usr/include/cairo/cairo.h"
  # The Python module and its tests (the C build goes without them).
  "pybind11-dev:/usr/include/pybind11/pybind11.h"
  "python3-dev:/usr/bin/python3-config"
  "python3-numpy:/usr/lib/python3/dist-packages/numpy/__init__.py"
  "python3-pytest:/usr/lib/python3/dist-packages/pytest/__init__.py"
  "python3-scipy:/usr/lib/python3/dist-packages/scipy/__init__.py"
  "python3-gemmi:/usr/share/doc/python3-gemmi"
  "python3-biopython:/usr/lib/python3/dist-packages/Bio"
  # The manual pages are rendered by man -l in the tests.
  "man-db:/usr/bin/man"
  # Lee-Richards areas, radius files and selections are checked against it.
  "freesasa:/usr/bin/freesasa"
  # Python packaging (pyproject.toml): builds without isolation, venvs and the type stubs' check.
  "python3-setuptools:/usr/lib/python3/dist-packages/setuptools/__init__.py"
  "python3-wheel:/usr/lib/python3/dist-packages/wheel/__init__.py"
  "python3-build:/usr/lib/python3/dist-packages/build/__init__.py"
  "python3-pybind11:/usr/lib/python3/dist-packages/pybind11/__init__.py"
  "python3-venv:/usr/share/doc/python3-venv"
  "mypy:/usr/bin/mypy"
  # from_mdanalysis and the README's trajectory example.
  "python3-mdanalysis:/usr/lib/python3/dist-packages/MDAnalysis/__init__.py"
)

# The cross build for arm64 (scripts/test --arm64): Debian's cross compilers,
# qemu-user to run what they build, and the arm64 libraries beside the
# machine's own (multiarch: ensure_architecture arm64 first). The Python
# module is left out there; CLI11 is headers only and comes from the list
# above.
PROTKIT_ARM64_PACKAGES=(
  "crossbuild-essential-arm64:/usr/bin/aarch64-linux-gnu-g++"
  "qemu-user:/usr/bin/qemu-aarch64"
  "pkg-config:arm64:/usr/bin/aarch64-linux-gnu-pkg-config"
  "libstdc++6:arm64:/usr/lib/aarch64-linux-gnu/libstdc++.so.6"
  "libgtest-dev:arm64:/usr/lib/aarch64-linux-gnu/libgtest.a"
  "libgmock-dev:arm64:/usr/lib/aarch64-linux-gnu/libgmock.a"
  "liblapack-dev:arm64:/usr/lib/aarch64-linux-gnu/liblapack.so"
  "libblas-dev:arm64:/usr/lib/aarch64-linux-gnu/libblas.so"
  "libparasail-dev:arm64:/usr/lib/aarch64-linux-gnu/libparasail.so"
  "zlib1g-dev:arm64:/usr/lib/aarch64-linux-gnu/libz.so"
  "libdeflate-dev:arm64:/usr/lib/aarch64-linux-gnu/libdeflate.so"
  "libcairo2-dev:arm64:/usr/lib/aarch64-linux-gnu/libcairo.so"
)

# ensure_architecture ARCH: lets dpkg install packages built for ARCH beside
# the machine's own (dpkg --add-architecture, then apt-get update) when run
# as root, or says what to run and fails.
ensure_architecture() {
  local arch="$1"
  [ "$(dpkg --print-architecture)" = "$arch" ] && return 0
  dpkg --print-foreign-architectures | grep -qx "$arch" && return 0
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "Adding the Debian architecture $arch" >&2
    dpkg --add-architecture "$arch" && apt-get update >&2 ||
      { echo "could not add the architecture $arch" >&2; return 1; }
  else
    echo "Packages for $arch cannot be installed yet. Allow them with:" >&2
    echo "  sudo dpkg --add-architecture $arch && sudo apt-get update" >&2
    return 1
  fi
}

# ensure_packages "pkg:file" ...: installs the packages whose file is missing
# (with apt-get when run as root), or says exactly what to install and fails.
# A package may name its architecture ("zlib1g-dev:arm64:/usr/lib/...").
ensure_packages() {
  local missing=() entry pkg file
  for entry in "$@"; do
    pkg="${entry%%:/*}"
    file="/${entry#*:/}"
    # Installed, not merely known: a removed package leaves its
    # configuration files behind, and dpkg -s still succeeds for it.
    if [ ! -e "$file" ] &&
      [ "$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null)" != "install ok installed" ]; then
      missing+=("$pkg")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null; then
    echo "Installing missing Debian packages: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get install -y --no-install-recommends "${missing[@]}" >&2 ||
      { apt-get update >&2 && apt-get install -y --no-install-recommends "${missing[@]}" >&2; } ||
      { echo "apt-get could not install: ${missing[*]}" >&2; return 1; }
  else
    echo "Missing Debian packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    return 1
  fi
}

# configure_and_build BUILD_DIR [cmake options...]
configure_and_build() {
  local dir="$1"; shift
  cmake -S "$ROOT" -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j "$JOBS"
}
