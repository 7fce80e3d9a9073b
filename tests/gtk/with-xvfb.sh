#!/usr/bin/env bash
# Runs a command on an Xvfb server of its own (one 1920 x 1080 screen at 96
# dots per inch, on a display the server picks), with GTK on X11 and the
# Cairo renderer, and passes on the command's exit status.
set -euo pipefail
exec 3< <(Xvfb -displayfd 1 -screen 0 1920x1080x24 -dpi 96 -nolisten tcp -noreset 2>/dev/null & echo "pid $!")
read -r _ server <&3
display=""
for _ in $(seq 200); do
  if read -r -t 0.1 line <&3; then display=$line; break; fi
done
if [[ -z $display ]]; then
  echo "with-xvfb: Xvfb did not report its display" >&2
  kill "$server" 2>/dev/null || true
  exit 1
fi
trap 'kill "$server" 2>/dev/null || true' EXIT
status=0
DISPLAY=":$display" GDK_BACKEND=x11 GSK_RENDERER=cairo GDK_DEBUG="${GDK_DEBUG:-gl-disable}" \
  GTK_A11Y="${GTK_A11Y:-none}" "$@" || status=$?
exit $status
