#!/usr/bin/env bash
# Fetches the fonts the editor carries inside the plug-in, converts them to the
# files the build embeds and puts them, with their licence texts, in a cache
# folder that git ignores (.cache/fonts). Run by scripts/install-deps.sh.
#
# Michroma Regular, Nunito SemiBold and Syncopate Bold come from npm as WOFF2
# subsets (latin and latin-ext); each pair is decompressed and merged into one
# TrueType file. The tarballs are downloaded data, so each one is checked
# against the integrity pinned here before anything in it is used. Inter
# Regular and Medium come from Debian's fonts-inter (OpenType with CFF
# outlines, which FreeType reads from memory as it reads TrueType); they keep
# the file names the resources are known by.
#
# Quick when done: a stamp records what the folder was made from, and nothing
# is fetched again while it matches.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="$root/.cache/fonts"
python=/usr/bin/python3   # Debian's, which has fontTools

# face file name | npm package | version | weight | sha512 of the tarball (npm's integrity)
faces=(
  "Michroma-Regular|@fontsource/michroma|5.3.0|400|sha512-9sbGD7ek1hGvq0TmgNPFbuI3k7qwXVdZ+zCDsTHDGRIQqfYrpYWwEYcwH2fzOtvn8uiGqzAoJ72vuFE3v/hDdg=="
  "Nunito-SemiBold|@fontsource/nunito|5.3.0|600|sha512-vw9TaTQJ/zpEpKrsODuPmOvaVjXgdda6B+xXA4YqjrdeJ62MLgVoDerdRXFQHyBnSCt2yQ2nHKCHPP/Pv7Xq4Q=="
  "Syncopate-Bold|@fontsource/syncopate|5.3.0|700|sha512-JnZLv67POkOrQoOJDn+1ZYbA2md6PrN/tqA01d3JZiSUKzWWFHm55CutzfvmggZpiRCS0WnGYsEneKsX7Vpi7Q=="
)
inter_dir=/usr/share/fonts/opentype/inter
inter_faces=(Inter-Regular Inter-Medium)

stamp_text="$(printf '%s\n' "${faces[@]}" "${inter_faces[@]}" "$(dpkg-query -W -f='${Version}' fonts-inter)")"
stamp="$cache/.made-from"

complete() {
  [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$stamp_text" ] || return 1
  for entry in "${faces[@]}"; do [ -s "$cache/${entry%%|*}.ttf" ] || return 1; done
  for face in "${inter_faces[@]}"; do [ -s "$cache/$face.ttf" ] || return 1; done
  for family in Michroma Nunito Syncopate Inter; do [ -s "$cache/licences/$family-OFL.txt" ] || return 1; done
}

if complete; then
  exit 0
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$cache/licences"
rm -f "$stamp"

integrity_of() {
  "$python" - "$1" <<'EOF'
import base64, hashlib, sys
with open(sys.argv[1], "rb") as f:
    print("sha512-" + base64.b64encode(hashlib.sha512(f.read()).digest()).decode())
EOF
}

for entry in "${faces[@]}"; do
  IFS='|' read -r face package version weight integrity <<<"$entry"
  base="${package#@fontsource/}"
  # npm's cache stays in the scratch folder: the set-up leaves HOME as it was.
  (cd "$work" && npm pack --silent --cache "$work/npm-cache" "$package@$version" >/dev/null)
  tarball="$work/fontsource-$base-$version.tgz"
  actual="$(integrity_of "$tarball")"
  if [ "$actual" != "$integrity" ]; then
    echo "fetch-fonts: $package@$version does not match its pinned integrity" >&2
    echo "  expected $integrity" >&2
    echo "  got      $actual" >&2
    exit 1
  fi
  mkdir -p "$work/$base"
  tar -xzf "$tarball" -C "$work/$base" \
    "package/LICENSE" \
    "package/files/$base-latin-$weight-normal.woff2" \
    "package/files/$base-latin-ext-$weight-normal.woff2"
  subsets=()
  for subset in latin latin-ext; do
    woff2="$work/$base/package/files/$base-$subset-$weight-normal.woff2"
    woff2_decompress "$woff2" >/dev/null
    subsets+=("${woff2%.woff2}.ttf")
  done
  # A fixed time stamp in the merged font's header: the same bytes on every machine.
  SOURCE_DATE_EPOCH=1704067200 "$python" -m fontTools.merge --output-file="$work/$face.ttf" "${subsets[@]}"
  mv "$work/$face.ttf" "$cache/$face.ttf"
  cp "$work/$base/package/LICENSE" "$cache/licences/${face%%-*}-OFL.txt"
done

for face in "${inter_faces[@]}"; do
  cp "$inter_dir/$face.otf" "$cache/$face.ttf"
done
cp /usr/share/doc/fonts-inter/copyright "$cache/licences/Inter-OFL.txt"

printf '%s' "$stamp_text" >"$stamp"
echo "Fonts ready in $cache"
