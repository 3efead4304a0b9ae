# Sourced by the scripts that run their command in the background so that a
# signal to them can reach it (bash runs a trap only after a foreground
# command has ended). wait_forwarding CHILD waits for the process CHILD to
# end, passing SIGTERM, SIGINT and SIGHUP on to the process whose id
# `forward_to CHILD` prints (CHILD itself unless the script says otherwise),
# and leaves CHILD's exit status in `rc`.

forward_to() { echo "$1"; }

wait_forwarding() {
  local child=$1 status first=1 target s last=0
  signalled=
  for s in TERM INT HUP; do
    trap "signalled=$(kill -l "$s"); target=\$(forward_to $child); [ -z \"\$target\" ] || kill -s $s \"\$target\" 2>/dev/null || true" "$s"
  done
  while :; do
    signalled= status=0
    wait "$child" || status=$?
    # Waited for again after a trap cut a wait short: 127 once the child's
    # status came already.
    if [ -n "$first" ] || { [ "$status" -ne 127 ] && [ "$status" -ge 0 ] && [ "$status" -le 255 ]; }; then
      rc=$status
    fi
    first=
    if [ -n "$signalled" ] && [ "$status" -gt 128 ]; then
      last=$signalled  # cut short by a trap: wait again for the real status
      continue
    fi
    # Bash may give no status (-1) where the signal it passed on reached it
    # too: wait on while the child is there, then take the signal's status.
    if [ "$status" -lt 0 ] || [ "$status" -gt 255 ]; then
      if kill -0 "$child" 2>/dev/null; then
        sleep 0.1
        continue
      fi
      rc=$((128 + last))
    fi
    break
  done
  trap - TERM INT HUP
}
