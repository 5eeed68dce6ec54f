#!/usr/bin/env bash
# Installs the Debian 12 packages the build needs, only when some are missing.
set -euo pipefail
PKGS=(build-essential cmake ninja-build pkg-config git
      qt6-base-dev qt6-multimedia-dev libqt6opengl6-dev qcoro-qt6-dev
      nlohmann-json3-dev libssl-dev zlib1g-dev libvorbis-dev libogg-dev clang python3
      libgtest-dev libgmock-dev googletest libbenchmark-dev
      libgl-dev fonts-noto-core fonts-noto-cjk xvfb xauth)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
