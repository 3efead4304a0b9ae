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
    if [ -z "$first" ]; then
      # Waited for again after a trap cut the wait short: 127 when the
      # child's status came already; bash gives no status (-1) for a child
      # that a signal ended while the same signal reached bash too.
      if [ "$status" -eq 127 ]; then break; fi
      if [ "$status" -lt 0 ] || [ "$status" -gt 255 ]; then rc=$((128 + last)); break; fi
    fi
    rc=$status first=
    # A trap cuts a wait short (status above 128): wait again for the real status.
    if [ -z "$signalled" ] || [ "$status" -le 128 ]; then break; fi
    last=$signalled
  done
  trap - TERM INT HUP
}
