#!/bin/bash
# Installs the Debian packages listed in the given files that are not installed yet.
# Works as root and, through sudo, as a normal user; does nothing when all are there.
# When another apt holds its lock (./run.sh and ./test.sh started side by side) it waits.
set -euo pipefail
me=install-deps
wanted=$(cat "$@" | sed 's/#.*//' | tr -s ' \t' '\n' | sed '/^$/d' | sort -u)

if ! command -v dpkg-query >/dev/null; then
  echo "$me: dpkg-query is missing: this script needs a Debian or Ubuntu system." >&2
  echo "$me: elsewhere, install the equivalents of these Debian packages yourself:" >&2
  echo "  $(echo $wanted)" >&2
  exit 1
fi
missing=()
for pkg in $wanted; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
  [ "$status" = installed ] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

need_manual() {
  echo "$me: missing packages: ${missing[*]}" >&2
  echo "$me: $1" >&2
  echo "  apt-get install ${missing[*]}" >&2
  exit 1
}
command -v apt-get >/dev/null || need_manual "apt-get is not available; install them with the system's package manager:"
sudo=
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || need_manual "installing needs root and sudo is not installed; as root, run:"
  sudo=sudo
fi

# How long to wait for another apt or dpkg to finish, in seconds.
lock_wait=900
# Runs apt-get; while it fails because another process holds an apt or dpkg lock, waits and
# runs it again. apt-get waits for the dpkg lock itself (DPkg::Lock::Timeout) but not for the
# package lists' lock of "apt-get update".
apt_get() {
  local err status waited=0
  err=$(mktemp)
  while :; do
    status=0
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=$lock_wait "$@" 2>"$err" || status=$?
    if [ $status -ne 0 ] && grep -q 'Could not get lock' "$err" && [ $waited -lt $lock_wait ]; then
      [ $waited -eq 0 ] && echo "$me: another apt holds its lock; waiting for it to finish" >&2
      sleep 5
      waited=$((waited + 5))
      continue
    fi
    cat "$err" >&2
    rm -f "$err"
    return $status
  done
}

echo "Installing: ${missing[*]}"
apt_get update -qq
apt_get install -y -qq --no-install-recommends "${missing[@]}"
