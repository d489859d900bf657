#!/usr/bin/env bash
# Sets up and runs the system: installs missing packages, builds, creates the demo
# server folder and workstation under demo/ on the first run, and starts the launcher.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/deps.sh
bash scripts/build.sh
DEMO="$PWD/demo"
BIN="$PWD/build/bin"
# The demo keeps its settings inside demo/ so that it never touches the user's own.
export XDG_CONFIG_HOME="$DEMO/config"
if [ ! -d "$DEMO/server" ]; then
  "$BIN/tarnsetup" init "$DEMO/server" --branch MAIN --branch-name "Tarnholt Diagnostic Centre" \
      --admin admin --password "${DEMO_PASSWORD:-admin}"
  "$BIN/tarnsetup" demo "$DEMO/server"
fi
if [ ! -d "$DEMO/workstation" ]; then
  "$BIN/tarnsetup" workstation "$DEMO/workstation" --server "$DEMO/server" --branch MAIN
fi
SYS="$DEMO/workstation/Systems"
# A rebuilt program replaces the workstation's copy, as the launcher's update would.
for prog in Cashier Central Morvast Quayside; do
  [ -x "$BIN/$prog" ] && cp -u "$BIN/$prog" "$SYS/"
done
SYS="$DEMO/workstation/Systems"
if [ -x "$SYS/Quayside" ]; then exec "$SYS/Quayside"; fi
if [ -x "$SYS/Cashier" ]; then exec "$SYS/Cashier" 1; fi
echo "Set-up done: demo server in $DEMO/server, workstation in $DEMO/workstation."
echo "No program to start yet."
