#!/usr/bin/env bash
# Installs the Debian packages the project needs, when they are missing.
#   scripts/deps.sh run    what building and running the program needs
#   scripts/deps.sh test   that, and what the tests need (X server, window manager, tools, fonts)
#   scripts/deps.sh bench  that, and what the benchmarks need (callgrind, X access from Python)
set -euo pipefail

run_packages=(cmake make g++ pkg-config qt6-base-dev qt6-base-private-dev qt6-webengine-dev libgl-dev libxcb1-dev
              qt6-translations-l10n fonts-wqy-microhei fonts-arphic-uming)
test_packages=(xvfb xauth xdotool openbox x11-utils imagemagick python3 python3-fonttools clang clang-format
               libclang-rt-14-dev fonts-dejavu-core fonts-liberation2 fonts-urw-base35 fonts-arphic-ukai
               fonts-wqy-zenhei strace locales)
bench_packages=(valgrind python3-xlib)

wanted=("${run_packages[@]}")
if [ "${1:-run}" = test ] || [ "${1:-run}" = bench ]; then
  wanted+=("${test_packages[@]}")
fi
if [ "${1:-run}" = bench ]; then
  wanted+=("${bench_packages[@]}")
fi

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

missing=()
for p in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# A scenario runs the program on a Chinese desktop, which has the zh_CN.UTF-8 locale.
if [ "${1:-run}" = test ] && ! locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8'; then
  echo "Making the zh_CN.UTF-8 locale"
  "${sudo_cmd[@]}" localedef -i zh_CN -c -f UTF-8 zh_CN.UTF-8
fi
