#!/usr/bin/env bash
# Installs the Debian packages the program, its tools and its tests need.
# Usage: scripts/install-deps.sh [--tests]
# Works as root or as a normal user with sudo; installs only what is missing.
set -euo pipefail

pkgs=(
  build-essential cmake ninja-build pkg-config zlib1g-dev
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libqt6sql6-ibase
  libgl-dev libx11-dev libxkbcommon-dev
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils
  xvfb xauth fonts-dejavu-core
)
if [[ "${1:-}" == "--tests" ]]; then
  # firebird3.0-server: the several-users test starts a server of its own.
  # poppler-utils: the PDF test reads the written file back with pdftotext.
  pkgs+=(python3 python3-xlrd python3-xlwt python3-openpyxl libreoffice-calc-nogui firebird3.0-server
         poppler-utils)
fi

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

SUDO=""
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them as root (apt-get install ...), or install sudo, then run this again." >&2
    exit 1
  fi
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
new_server=false
if [[ " ${missing[*]} " == *" firebird3.0-server "* ]]; then
  # The package asks for SYSDBA's password: give it a random one up front. The
  # tests run a server with a configuration of their own; an office sets its
  # server up with scripts/server-setup.sh.
  new_server=true
  password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
  echo "firebird3.0-server shared/firebird/sysdba_password/first_install password $password" |
    $SUDO debconf-set-selections
fi
$SUDO apt-get update -qq
$SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
# Installed for the tests only: no system service is left running.
if $new_server && [[ -d /run/systemd/system ]]; then
  $SUDO systemctl disable --now firebird3.0.service >/dev/null 2>&1 || true
fi
