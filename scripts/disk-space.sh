#!/usr/bin/env bash
# Warns when the disk holding the build or the compiler's temporary files is short of what `make test` needs
# (native build about 1 GB, sanitizer build 1.3 GB, web libraries and build 0.6 GB, compiler scratch space).
# Only a warning: a build that then runs out of space fails with the compiler's own message.
set -euo pipefail
NEED_MB="${PV_DISK_NEED_MB:-4000}"
for dir in "$(pwd)" "${TMPDIR:-/tmp}"; do
  free_mb="$(df -Pm "$dir" | awk 'NR == 2 { print $4 }')"
  if [ -n "$free_mb" ] && [ "$free_mb" -lt "$NEED_MB" ]; then
    echo "disk-space: only ${free_mb} MB free for $dir; make test needs about ${NEED_MB} MB" >&2
  fi
done
