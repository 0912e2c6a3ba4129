#!/usr/bin/env bash
# Writes every render's current digest into pinned-digests.txt, for a change
# of sound that is meant: the identity test prints its pin lines when
# QUARMELO_PRINT_DIGESTS is set, and this keeps them with the file's header.
# Review the diff before committing it: every changed line is a changed sound.
#
#   Tests/EndToEnd/Identity/update-pinned-digests.sh <build dir>
set -euo pipefail

build="${1:?build directory}"
here="$(cd "$(dirname "$0")" && pwd)"
program="$build/Tests/EndToEnd/Identity/e2e_output_identity_tests"
pins="$here/pinned-digests.txt"

lines="$(QUARMELO_PRINT_DIGESTS=1 "$program" 2>/dev/null | sed -n 's/^pin: //p' || true)"
if [ -z "$lines" ]; then
    echo "$program printed no digests" >&2
    exit 1
fi

{
    sed -n '/^#/p' "$pins"
    printf '%s\n' "$lines"
} > "$pins.new"
mv "$pins.new" "$pins"
git -C "$here" diff --stat -- "$pins" || true
