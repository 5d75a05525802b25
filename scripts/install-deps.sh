#!/usr/bin/env bash
# Installs the Debian packages the build, the demo and the tests need.
set -euo pipefail
. "$(dirname "$0")/common.sh"

PACKAGES=(
  build-essential cmake pkg-config lld
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libqt6sql6-ibase libfbclient2 firebird-dev qt6-translations-l10n
  firebird3.0-server firebird3.0-utils
  libicu-dev libxml2-dev libgsf-1-dev
  googletest libgtest-dev libgmock-dev
  xvfb xauth fonts-vlgothic fonts-ipaexfont imagemagick poppler-utils
  python3 python3-xlrd python3-fonttools
  locales
  libxlsxwriter-dev
)

# Offices run a Japanese desktop, and so do the tests: the ja_JP.UTF-8
# locale is made when the machine lacks it.  Only its line in locale.gen is
# turned on; the locales already made stay as they are.
make_japanese_locale() {
  locale -a 2>/dev/null | grep -qi '^ja_JP\.utf-\?8$' && return 0
  echo "Making the ja_JP.UTF-8 locale."
  if grep -q '^# *ja_JP.UTF-8 UTF-8' /etc/locale.gen; then
    as_root sed -i 's/^# *ja_JP.UTF-8 UTF-8/ja_JP.UTF-8 UTF-8/' /etc/locale.gen
  elif ! grep -q '^ja_JP.UTF-8 UTF-8' /etc/locale.gen; then
    echo 'ja_JP.UTF-8 UTF-8' | as_root tee -a /etc/locale.gen >/dev/null
  fi
  as_root locale-gen >/dev/null
}

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  make_japanese_locale
  exit 0
fi

# No trace of a Firebird 3 installation: the server package was never
# installed (or was purged) and there is no security database, whose SYSDBA
# password a server of the billing product would share.
no_firebird_installation() {
  local status
  status=$(dpkg-query -W -f='${db:Status-Status}' firebird3.0-server 2>/dev/null) ||
    status=not-installed
  [ "$status" = not-installed ] &&
    ! as_root test -e /var/lib/firebird/3.0/system/security3.fdb
}

fresh_server=no
if [[ " ${missing[*]} " == *" firebird3.0-server "* ]] && no_firebird_installation; then
  fresh_server=yes
fi

echo "Installing: ${missing[*]}"
if [ "$fresh_server" = yes ]; then
  # The package sets SYSDBA's password as it installs: preseeded, it installs
  # without asking and with the configured password.  An installation that
  # was already there keeps its own.
  echo "firebird3.0-server shared/firebird/sysdba_password/first_install password $FIREBIRD_SYSDBA_PASSWORD" |
    as_root debconf-set-selections
  echo "firebird3.0-server shared/firebird/enabled boolean true" | as_root debconf-set-selections
fi
as_root apt-get update -qq
as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
if [ "$fresh_server" = yes ]; then
  # Tells firebird.sh that this installation is the scripts' own, so that it
  # may still set the password should the preseeded one not have taken.
  as_root touch "$FB_FRESH_INSTALL_MARKER"
fi
make_japanese_locale
