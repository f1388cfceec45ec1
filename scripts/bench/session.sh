# Shared by the benchmark scripts: a private home, bus and keyring holding 20 TOTP accounts, so
# nothing of the user's is touched. Sourced; `bench_enter "$0" "$@"` re-runs the calling script
# inside the private session and exits; inside, `bench_keyring` starts the keyring and stores the
# accounts.

bench_release_build() {  # the release build the benchmarks measure; sets BENCH_BUILD
  "$root/scripts/deps"
  BENCH_BUILD="$root/build/release"
  cmake -S "$root" -B "$BENCH_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELDRIN_TESTS=OFF >/dev/null
  cmake --build "$BENCH_BUILD" >/dev/null
}

bench_install() {  # Debian packages a benchmark needs beyond the build's
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return
  local as_root=(); [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

bench_enter() {  # script args…: runs the script again inside a private home and session bus
  local script=$1; shift
  local tmp
  tmp=$(mktemp -d "${TMPDIR:-/tmp}/keldrin-bench.XXXXXX")
  trap 'rm -rf "$tmp"' EXIT
  mkdir -p "$tmp/home" "$tmp/config" "$tmp/data" "$tmp/cache" "$tmp/pam"
  mkdir -m 700 "$tmp/runtime"
  export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data XDG_CACHE_HOME=$tmp/cache
  export XDG_RUNTIME_DIR=$tmp/runtime BENCH_INSIDE=1 BENCH_TMP=$tmp BENCH_BUILD
  unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
  # The benchmark's user has no password: the app unlocks without a prompt, as it does for such users.
  printf 'auth required pam_permit.so\naccount required pam_permit.so\n' > "$tmp/pam/keldrin"
  export PAM_WRAPPER_SERVICE_DIR=$tmp/pam
  dbus-run-session --config-file="$root/tests/fixtures/session-bus.conf" -- "$script" "$@"
  exit
}

bench_wait_for_keyring() {
  for _ in $(seq 100); do
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && return
    sleep 0.05
  done
}

bench_keyring() {  # starts the keyring (password in BENCH_KEYRING_PASSWORD) and stores BENCH_DOCUMENT
  BENCH_KEYRING_PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
  printf %s "$BENCH_KEYRING_PASSWORD" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  bench_wait_for_keyring
  # Twenty accounts with random secrets, written by another client as the app would store them.
  local accounts="" i id secret
  for i in $(seq 20); do
    id=$(tr 'a-f' 'A-F' < /proc/sys/kernel/random/uuid)
    secret=$(head -c 20 /dev/urandom | base32 | tr -d '=')
    [ -n "$accounts" ] && accounts+=","
    accounts+=$(printf '{"id":"%s","issuer":"Service %d","label":"user%d@example.com","secret":"%s","algorithm":1,"digits":6,"period":30,"type":2,"counter":0,"createdAt":700000000}' \
      "$id" "$i" "$i" "$secret")
  done
  export BENCH_DOCUMENT BENCH_KEYRING_PASSWORD
  BENCH_DOCUMENT=$(printf '{"format":2,"accounts":[%s]}' "$accounts")
  printf %s "$BENCH_DOCUMENT" | secret-tool store --label=Keldrin service app.keldrin.Keldrin account vault
}
