#!/bin/sh
# Installs the Debian 12 packages the build, the tests and the demo need,
# only those that are missing. Uses sudo when not run as root.
set -e
packages="cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev zlib1g-dev
          iproute2 util-linux clang-format"
[ "${1:-}" = "--gui" ] && packages="$packages libqt6widgets6 qt6-qpa-plugins fonts-dejavu-core"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if [ "$(id -u)" = 0 ]; then sudo=""; else sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# shellcheck disable=SC2086
$sudo apt-get install -y -qq --no-install-recommends $missing
