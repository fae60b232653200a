#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the demo need.
# Quick when everything is already there.
set -euo pipefail
PKGS=(
  build-essential cmake pkg-config
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-server
  qt6-base-dev libicu-dev qt6-charts-dev libqt6opengl6-dev libqt6printsupport6 libgl-dev qt6-translations-l10n
  libsimpleini-dev libxlsxwriter-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils python3-openpyxl python3-xlrd
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
