#!/usr/bin/env bash
# Runs a command on an Xvfb server of its own (one screen at 96 dots per inch,
# 1920 x 1080 unless VKRULERS_XVFB_SCREEN gives another, such as 1280x1024x24,
# on a display the server picks), with GTK on X11 and the
# Cairo renderer, and passes on the command's exit status. Servers started at
# the same moment can race for one display number: the loser is started again.
set -euo pipefail
server=""
display=""
for _attempt in 1 2 3 4 5 6 7 8; do
  exec 3< <(Xvfb -displayfd 1 -screen 0 "${VKRULERS_XVFB_SCREEN:-1920x1080x24}" -dpi 96 -nolisten tcp -noreset 2>/dev/null & echo "pid $!")
  read -r _ server <&3
  if read -r -t 20 line <&3 && [[ -n $line ]]; then
    display=$line
    break
  fi
  kill "$server" 2>/dev/null || true
  exec 3<&-
  sleep "0.$((RANDOM % 9 + 1))"
done
if [[ -z $display ]]; then
  echo "with-xvfb: Xvfb did not report its display" >&2
  exit 1
fi
trap 'kill "$server" 2>/dev/null || true' EXIT
status=0
DISPLAY=":$display" GDK_BACKEND=x11 GSK_RENDERER=cairo GDK_DEBUG="${GDK_DEBUG:-gl-disable}" \
  GTK_A11Y="${GTK_A11Y:-none}" "$@" || status=$?
exit $status
