#!/usr/bin/env bash
# Sets up a Debian 12 machine, builds, then runs the program or every test.
#   tools/setup.sh run                    install what is missing, build, start the exercise
#   tools/setup.sh run bilan [FOLDERS]    the same, then start the teachers' summary
#   tools/setup.sh test                   install what is missing (test tools too), build, run
#                                         every test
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

build_packages=(cmake g++ make pkg-config qt6-base-dev qt6-qpa-plugins libfluidsynth-dev libpulse-dev
                qt6-charts-dev libqt6opengl6-dev)
runtime_packages=(timgm6mb-soundfont fonts-liberation fonts-dejavu-core fonts-comic-neue
                  qt6-translations-l10n)
test_packages=(libgtest-dev libgmock-dev xvfb xdotool x11-utils imagemagick sox
               pulseaudio pulseaudio-utils pipewire wireplumber pipewire-pulse
               dbus dbus-x11 file dpkg-dev lintian
               desktop-file-utils appstream python3
               libreoffice-calc-nogui libx11-dev libxtst-dev locales
               orca at-spi2-core python3-pyatspi procps)

case "$mode" in
  run) wanted=("${build_packages[@]}" "${runtime_packages[@]}") ;;
  test) wanted=("${build_packages[@]}" "${runtime_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 run [bilan [FOLDERS...]] | test" >&2; exit 2 ;;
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
if [[ $mode == run ]]; then
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DBATTUES_BUILD_TESTS=OFF -DBATTUES_BUILD_BENCH=OFF >/dev/null
  cmake --build "$build" --target "$program" -j "$jobs"
  if [[ $program == battues-bilan ]]; then
    exec "$build/summary/battues-bilan" "${program_arguments[@]}"
  fi
  exec "$build/battues"
else
  cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$jobs"
  cd "$build"
  ctest --output-on-failure -j "$jobs"
fi
