#!/bin/sh
# Runs a test in a private D-Bus session whose Secret Service is an unlocked
# GNOME keyring of the test's own home folder. The unlock password is a newline
# (an empty one is refused), and the keyring hangs without an existing $HOME.
set -eu
mkdir -p "$HOME" "${XDG_DATA_HOME:-$HOME/.local/share}" "${XDG_CACHE_HOME:-$HOME/.cache}"
exec dbus-run-session -- sh -c 'echo | gnome-keyring-daemon --unlock --components=secrets >/dev/null && exec "$@"' \
    secret-service "$@"
