#!/bin/sh
# Compiler launcher step for precompiled headers: runs the compiler call it is given and, when
# that call made a precompiled header (-o *.pch or *.gch), writes <header>.sum beside it.
#
# The compiler cache hashes that checksum instead of the precompiled header itself
# (sloppiness pch_external_checksum). The precompiled header holds the absolute path of the
# build folder, so its own bytes differ in every clone and no unit that uses it would ever hit
# the cache from another folder. The checksum covers everything the header's meaning depends on,
# and nothing of the folder it was built in: the compiler call with the checkout's folder taken
# out, and the contents of every file the precompiled header was made from (its dependency file).
# If writing the checksum fails, any old one is removed, so the cache falls back to hashing the
# precompiled header itself.
set -u

out=""
dep=""
prev=""
for a in "$@"; do
  case "$prev" in
    -o) out=$a ;;
    -MF) dep=$a ;;
  esac
  prev=$a
done

"$@"
rc=$?
case "$out" in
  *.pch | *.gch) ;;
  *) exit $rc ;;
esac
rm -f "$out.sum"
[ $rc -eq 0 ] || exit $rc
[ -n "$dep" ] && [ -f "$dep" ] || exit 0

base=${CCACHE_BASEDIR:-}
tmp="$out.sum.tmp"
{
  # The call, with the checkout's folder removed from every argument.
  for a in "$@"; do
    if [ -n "$base" ]; then
      case "$a" in
        *"$base"*) a=$(printf '%s' "$a" | sed "s|$base|.|g") ;;
      esac
    fi
    printf '%s\n' "$a"
  done
  # The contents of every input, in the compiler's order (the first word of the file is the target).
  sed -e 's/\\$//' "$dep" | tr ' ' '\n' | sed -e '/^$/d' -e '/:$/d' | while read -r f; do
    sha256sum <"$f" || echo "missing $f"
  done
} | sha256sum >"$tmp" && mv "$tmp" "$out.sum" || rm -f "$tmp" "$out.sum"
exit 0
