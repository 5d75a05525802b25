#!/usr/bin/env bash
# Installs the Debian packages the build, the demo and the tests need.
set -euo pipefail
. "$(dirname "$0")/common.sh"

PACKAGES=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-charts-dev libqt6sql6-ibase libfbclient2 firebird-dev qt6-translations-l10n
  firebird3.0-server firebird3.0-utils
  libicu-dev libxml2-dev libgsf-1-dev
  googletest libgtest-dev
  xvfb xauth fonts-vlgothic fonts-ipaexfont imagemagick poppler-utils
  python3 python3-xlrd
  libxlsxwriter-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
# Preseed the SYSDBA password so the server package installs without asking.
echo "firebird3.0-server shared/firebird/sysdba_password/first_install password $FIREBIRD_SYSDBA_PASSWORD" | as_root debconf-set-selections
echo "firebird3.0-server shared/firebird/enabled boolean true" | as_root debconf-set-selections
as_root apt-get update -qq
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
