#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds, then runs the program or every test.
#   tools/setup.sh run                    install what is missing, build, start the exercise
#   tools/setup.sh run bilan [FOLDERS]    the same, then start the teachers' summary
#   tools/setup.sh test                   install what is missing (test tools too), build both
#                                         programs, the Linux one and the Windows one, and run
#                                         every test (the Windows ones under Wine)
#   tools/setup.sh windows                install what is missing, cross-build the Windows
#                                         program and its installer: build-windows/battues.exe,
#                                         build-windows/battues-setup.exe
set -euo pipefail

mode=${1:-run}
program=battues
program_arguments=()
if [[ $mode == run && ${2:-} == bilan ]]; then
  program=battues-bilan
  program_arguments=("${@:3}")
elif [[ $# -gt 1 ]]; then
  mode=usage
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BATTUES_BUILD_DIR:-$root/build}
windows_build=${BATTUES_WINDOWS_BUILD_DIR:-$root/build-windows}

build_packages=(cmake g++ make pkg-config qt6-base-dev qt6-qpa-plugins libfluidsynth-dev libpulse-dev
                qt6-charts-dev libqt6opengl6-dev libtomlplusplus-dev)
runtime_packages=(timgm6mb-soundfont fonts-liberation fonts-dejavu-core fonts-comic-neue
                  qt6-translations-l10n)
test_packages=(libgtest-dev libgmock-dev xvfb xdotool x11-utils imagemagick sox
               pulseaudio pulseaudio-utils pipewire wireplumber pipewire-pulse
               dbus dbus-x11 file dpkg-dev lintian
               desktop-file-utils shared-mime-info appstream python3
               libreoffice-calc-nogui libx11-dev libxtst-dev libsm-dev locales
               orca at-spi2-core python3-pyatspi procps clang
               chromium chromium-driver python3-selenium poppler-utils)
# The Windows program: the cross compiler and the installer maker, Qt for the Linux tool that
# makes its pictures and its table of the board's ticks, and FluidSynth and the SoundFont for the
# one that renders the notes it carries.
windows_packages=(cmake g++ make pkg-config qt6-base-dev g++-mingw-w64-x86-64-posix nsis
                  libfluidsynth-dev timgm6mb-soundfont libtomlplusplus-dev)
# Its tests: Wine (64-bit) with its own fonts, GoogleTest's sources.
windows_test_packages=(wine wine64 fonts-wine googletest)

case "$mode" in
  run) wanted=("${build_packages[@]}" "${runtime_packages[@]}") ;;
  test) wanted=("${build_packages[@]}" "${runtime_packages[@]}" "${test_packages[@]}"
                "${windows_packages[@]}" "${windows_test_packages[@]}") ;;
  windows) wanted=("${windows_packages[@]}") ;;
  *) echo "usage: $0 run [bilan [FOLDERS...]] | test | windows" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
  [[ $status == "install ok installed" ]] || missing+=("$package")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [[ $(id -u) -eq 0 ]] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc)
toolchain=$root/cmake/mingw-w64-x86_64.cmake
case "$mode" in
  run)
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
      -DBATTUES_BUILD_TESTS=OFF -DBATTUES_BUILD_BENCH=OFF >/dev/null
    cmake --build "$build" --target "$program" -j "$jobs"
    if [[ $program == battues-bilan ]]; then
      exec "$build/summary/battues-bilan" "${program_arguments[@]}"
    fi
    exec "$build/battues"
    ;;
  windows)
    cmake -S "$root" -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DBATTUES_BUILD_TESTS=OFF >/dev/null
    cmake --build "$windows_build" --target battues battues-bilan windows_installer -j "$jobs"
    echo "Windows program: $windows_build/battues.exe"
    echo "Teachers' CSV:   $windows_build/battues-bilan.exe"
    echo "Installer:       $windows_build/battues-setup.exe"
    ;;
  test)
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j "$jobs"
    cmake -S "$root" -B "$windows_build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBATTUES_LINUX_BUILD_DIR="$build" >/dev/null
    cmake --build "$windows_build" -j "$jobs"
    # Both suites run, whatever the first gives, so that one run shows every failure.
    status=0
    (cd "$build" && ctest --output-on-failure -j "$jobs") || status=1
    (cd "$windows_build" && ctest --output-on-failure -j "$jobs") || status=1
    exit "$status"
    ;;
esac
