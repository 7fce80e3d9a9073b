#!/usr/bin/env bash
# check-run-paths.sh DIR...: fails when an ELF program or library under any
# DIR has a run path (RUNPATH or RPATH) entry that is empty or relative
# without being $ORIGIN-based. The dynamic loader reads an empty entry as the
# current directory and a relative one against it, so such a file loads a
# library of the name it needs from wherever it is started.
set -euo pipefail

(($#)) || {
  echo "usage: check-run-paths.sh DIR..." >&2
  exit 2
}
checked=0
bad=0
while IFS= read -r -d '' file; do
  [[ "$(head -c 4 "$file" | od -An -tx1 | tr -d ' \n')" == 7f454c46 ]] || continue
  [[ "$file" != *.o ]] || continue
  checked=$((checked + 1))
  while IFS= read -r path; do
    IFS=: read -r -a entries <<<"$path"
    # A trailing ':' leaves no word behind: count the separators as well.
    separators="${path//[^:]/}"
    if ((${#entries[@]} != ${#separators} + 1)) || [[ -z "$path" ]]; then
      echo "check-run-paths: $file: an empty run path entry in [$path]" >&2
      bad=$((bad + 1))
      continue
    fi
    for entry in "${entries[@]}"; do
      case "$entry" in
      /* | '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'*) ;;
      '')
        echo "check-run-paths: $file: an empty run path entry in [$path]" >&2
        bad=$((bad + 1))
        ;;
      *)
        echo "check-run-paths: $file: the relative run path entry \"$entry\" in [$path]" >&2
        bad=$((bad + 1))
        ;;
      esac
    done
  done < <(readelf -d "$file" 2>/dev/null | sed -n 's/.*(R\(UN\)\{0,1\}PATH) *Library r[a-z]*path: \[\(.*\)\]$/\2/p')
done < <(find "$@" -type f \( -perm -u+x -o -name '*.so' -o -name '*.so.*' \) -print0)
((checked > 0)) || {
  echo "check-run-paths: no ELF files under $*" >&2
  exit 1
}
((bad == 0)) || exit 1
echo "check-run-paths: $checked ELF files, no empty or relative run path entry"
