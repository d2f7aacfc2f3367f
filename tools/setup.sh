# What ./run and ./test share, sourced by both: the Debian packages they
# need (listed in debian-packages.txt beside this file) and the lock that
# keeps two of them from configuring or building build/release at once.

# require_packages GROUP...: installs the listed packages of those groups
# that are missing, when run as root; otherwise prints the lines that
# install them and exits with code 1.
require_packages() {
  local list package group wanted missing=()
  list="$(dirname "${BASH_SOURCE[0]}")/debian-packages.txt"
  while read -r package group; do
    [[ -z $package || $package == \#* ]] && continue
    for wanted in "$@"; do
      [[ $group == "$wanted" ]] || continue
      dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
    done
  done <"$list"
  ((${#missing[@]})) || return 0
  # Wine for 32-bit programs comes from Debian's i386 architecture.
  local foreign=false
  [[ " ${missing[*]} " == *:i386* ]] && foreign=true
  if [[ $(id -u) -eq 0 ]]; then
    echo "Installing: ${missing[*]}"
    if $foreign; then dpkg --add-architecture i386; fi
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "Missing packages. Install them with:"
    if $foreign; then echo "  sudo dpkg --add-architecture i386"; fi
    echo "  sudo apt-get update"
    echo "  sudo apt-get install -y --no-install-recommends ${missing[*]}"
    exit 1
  fi
}

# lock_build FOLDER: waits until no other ./run or ./test is installing
# packages, configuring or building in FOLDER (a checkout's build/), then
# holds the lock until unlock_build or the end of the script.
lock_build() {
  # A checkout that is not the user's to write (another user's build) is
  # one line, not the shell's own complaint.
  if ! mkdir -p "$1" 2>/dev/null || ! { exec 9>"$1/.lock"; } 2>/dev/null; then
    echo "./${0##*/}: cannot build in $1: it is not writable by $(id -un 2>/dev/null || id -u)" >&2
    exit 1
  fi
  if ! flock -n 9; then
    echo "Waiting for another ./run or ./test to finish building in $1 ..."
    flock 9
  fi
}

unlock_build() {
  exec 9>&-
}
