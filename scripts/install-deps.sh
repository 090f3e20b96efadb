#!/usr/bin/env bash
# Installs everything the two builds, the tests, the fuzzers and the wine runner need on a fresh
# Debian 12 machine. Safe to run again: apt-get skips what is already there.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
    echo "install-deps.sh must run as root (it calls apt-get)" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt_options=(-y --no-install-recommends -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold)

# Wine's 32-bit runtime lives in the i386 architecture.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
fi
apt-get update -q

apt-get install "${apt_options[@]}" \
    cmake ninja-build g++ clang libclang-rt-14-dev \
    libgtest-dev libgmock-dev googletest libbenchmark-dev \
    g++-mingw-w64-i686 binutils-mingw-w64-i686 file libpng-dev graphviz zlib1g-dev libz-mingw-w64-dev \
    wine wine32:i386 xvfb xauth \
    libgl1-mesa-dri libgl1:i386 libglx-mesa0:i386 libgl1-mesa-dri:i386
# zlib (its CRC-32) for both builds: Debian's own for Linux, the mingw cross build for the DLL.
apt-get install "${apt_options[@]}" zlib1g-dev libz-mingw-w64-dev

# The release zips: Python's own zipfile writes them and their guides (scripts/release.sh), unzip
# unpacks them for the checks.
apt-get install "${apt_options[@]}" python3 unzip

# velmar-pack: nlohmann-json and stb are header-only (the mingw build copies their headers);
# libFLAC is linked on Linux. libsamplerate is compiled into the tool from its Debian source in
# both builds, and libFLAC's decoder from its source in the Windows build: both source packages
# are unpacked under /usr/src. sox, flac and vorbis-tools make and check the sound fixtures in
# scripts/pack-compare.sh.
apt-get install "${apt_options[@]}" \
    nlohmann-json3-dev libstb-dev libflac-dev pkg-config dpkg-dev \
    sox libsox-fmt-all flac vorbis-tools
if ! grep -rqs '^Types: deb-src' /etc/apt/sources.list.d/ && ! grep -qs '^deb-src' /etc/apt/sources.list; then
    cat > /etc/apt/sources.list.d/velmar-sources.sources <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
    apt-get update -q
fi
for package in libsamplerate flac; do
    if ! compgen -G "/usr/src/${package}-[0-9]*/" >/dev/null; then
        (cd /usr/src && apt-get source -q "$package")
    fi
done
