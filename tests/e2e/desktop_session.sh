#!/bin/sh
# Runs a test program as in a desktop session of its own: a session bus whose
# settings service keeps its settings in a fresh folder (never the machine
# user's), and the session named as the desktop names it, so that the
# system's proxy reading takes the desktop's settings.
#   desktop_session.sh PROGRAM [ARGUMENTS...]
set -eu
config=$(mktemp -d -t kivo-desktop.XXXXXX)
trap 'rm -rf "$config"' EXIT
export XDG_CONFIG_HOME="$config" DESKTOP_SESSION=gnome XDG_CURRENT_DESKTOP=GNOME
dbus-run-session -- "$@"
