#!/usr/bin/env bash
# Runs DOS commands in headless DOSBox with a host folder as drive C:.
#   tools/dosbox-run.sh FOLDER COMMAND...   (each COMMAND one line of a batch file run on C:)
set -euo pipefail
folder=$(cd "$1" && pwd); shift
printf '%s\r\n' "@ECHO OFF" "$@" > "$folder/DOSRUN.BAT"
conf=$(mktemp --suffix=.conf)
trap 'rm -f "$conf" "$folder/DOSRUN.BAT"' EXIT
cat > "$conf" <<CONF
[sdl]
output=surface
[dosbox]
machine=svga_s3
[cpu]
core=normal
cycles=fixed 300000
[mixer]
nosound=true
[speaker]
pcspeaker=false
[autoexec]
mount c "$folder"
c:
CALL DOSRUN.BAT
exit
CONF
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -k 5 120 dosbox -conf "$conf" -noconsole -exit >/dev/null 2>&1
