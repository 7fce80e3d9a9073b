#!/bin/sh
# Writes the man page of the vkruler command from the help the command prints
# itself: its own --help, then each subcommand's.
#
#   vkruler-manpage.sh VKRULER OUTPUT VERSION PACKAGE
#
# PACKAGE is where the installed package file lives, for the FILES section.
set -eu

exe=$1
out=$2
version=$3
package=$4
awk_script="$(dirname "$0")/help2roff.awk"
tmp="$out.tmp.$$"
trap 'rm -f "$tmp"' EXIT

top=$("$exe" --help)
summary=$(printf '%s\n' "$top" | sed -n '1s/^vkruler: //p')
subcommands=$(printf '%s\n' "$top" |
  awk '/^Subcommands:$/ { on = 1; next } on && /^$/ { exit } on && /^  [^ ]/ { print $1 }')
if [ -z "$subcommands" ]; then
  echo "vkruler-manpage.sh: $exe --help lists no subcommands" >&2
  exit 1
fi

{
  printf '.TH VKRULER 1 "" "vkrulers %s" "User Commands"\n' "$version"
  printf '.SH NAME\nvkruler \\- %s\n' "$(printf '%s' "$summary" | sed 's/-/\\-/g')"
  printf '.SH SYNOPSIS\n'
  for sub in $subcommands; do
    usage=$("$exe" "$sub" --help | sed -n "s/^Usage: vkruler $sub *//p" | sed 's/\\/\\e/g; s/-/\\-/g')
    printf '.B vkruler %s\n%s\n.br\n' "$(printf '%s' "$sub" | sed 's/-/\\-/g')" "$usage"
  done
  printf '.B vkruler\n\\fB\\-\\-help\\fR\n'
  printf '.SH DESCRIPTION\n'
  printf '%s\n' "$top" | awk -v top=1 -f "$awk_script"
  printf '.SH COMMANDS\n'
  for sub in $subcommands; do
    printf '.SS "vkruler %s"\n' "$(printf '%s' "$sub" | sed 's/-/\\-/g')"
    "$exe" "$sub" --help | awk -f "$awk_script"
  done
  printf '.SH EXIT STATUS\n'
  printf '0 when the command did what was asked; 2 for a bad command line or bad input\n'
  printf '(nothing is written then); 1 when writing a file or unloading a package fails.\n'
  printf 'Each command above tells its own.\n'
  printf '.SH FILES\n.TP\n'
  printf '\\fI%s\\fR\n' "$(printf '%s' "$package" | sed 's/-/\\-/g')"
  printf 'The package that \\fBvkruler palette\\fR loads when no package is named.\n'
  printf '.SH SEE ALSO\n'
  printf 'The guides installed with the library: \\fIusing.md\\fR, \\fItrace.md\\fR and\n'
  printf '\\fIform\\-format.md\\fR in the documentation directory of vkrulers.\n'
} >"$tmp"
mv "$tmp" "$out"
trap - EXIT
