#!/usr/bin/env bash
# Sets up and runs the system on this machine: checks the Debian packages (scripts/deps.sh
# installs what is missing when run as root, otherwise prints the command and stops), builds
# into build/, makes the demo under demo/ on the first run (a server folder with its recorded
# path, administrator "admin" with $DEMO_PASSWORD or "admin", demo data, and a workstation
# bound to it), brings an existing demo server and workstation up to date, copies the programs just built and
# the report templates into the workstation, and starts the launcher (Quayside), or the
# cashier while no launcher is built. Every setting stays inside demo/config.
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
# A demo made before servers recorded their path gets its record (this machine is its only user).
if [ ! -f "$DEMO/server/serverpath.txt" ]; then
  "$BIN/tarnsetup" serverpath "$DEMO/server"
fi
if [ ! -d "$DEMO/workstation" ]; then
  "$BIN/tarnsetup" workstation "$DEMO/workstation" --server "$DEMO/server" --branch MAIN
fi
# A demo made by an earlier version gets what later versions added: on the server search keys,
# indexes and report definitions; on the workstation new columns of its scratch files, the
# forms it lacks, the standard result templates its template tables lack (tables the user
# filled or edited are left alone) and the launcher beside branch.txt, where the menu program
# finds it.
"$BIN/tarnsetup" upgrade "$DEMO/server" --workstation "$DEMO/workstation" >/dev/null
WS="$DEMO/workstation"
SYS="$WS/Systems"
# The launcher lives in the workstation folder (beside branch.txt), the programs it starts in
# Systems/. A rebuilt program replaces the workstation's copy, as the launcher's update would.
# Each program can also be started by hand with the demo's settings, e.g. the control module
# in system administration: XDG_CONFIG_HOME=demo/config demo/workstation/Systems/Central 3
for prog in Cashier Central Morvast; do
  if [ -x "$BIN/$prog" ]; then cp -u "$BIN/$prog" "$SYS/"; fi
done
# The report templates are kept with the programs that own them.
for t in cashier/templates/*.rpt central/templates/*.rpt results/templates/*.rpt; do
  if [ -f "$t" ]; then cp -u "$t" "$SYS/Dummy/"; fi
done
if [ -x "$BIN/Quayside" ]; then cp -u "$BIN/Quayside" "$WS/"; fi
# The demo server is a local folder, not a share: give it a name for the launcher to show.
CONF="$XDG_CONFIG_HOME/VANTOROOFF/VANTOROOFF.conf"
if [ -f "$CONF" ] && ! grep -q '^\[ServerName\]' "$CONF"; then
  printf '\n[ServerName]\nValue=DEMO\n' >> "$CONF"
fi
if [ -x "$WS/Quayside" ]; then exec "$WS/Quayside"; fi
if [ -x "$SYS/Cashier" ]; then exec "$SYS/Cashier" 1; fi
echo "Set-up done: demo server in $DEMO/server, workstation in $DEMO/workstation."
echo "No program to start yet."
