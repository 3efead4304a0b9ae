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
    # Bash's wait may come back while the child runs on: with no status (-1)
    # where the signal it passed on reached it too, or with the signal's
    # status and no trap seen where a second signal came during the first's
    # trap (a Ctrl-C reaching this script and a wrapper of it at once). Wait
    # on while the child is there; with no status, take the signal's.
    if kill -0 "$child" 2>/dev/null; then
      sleep 0.1
      continue
    fi
    if [ "$status" -lt 0 ] || [ "$status" -gt 255 ]; then
      rc=$((128 + last))
    fi
    break
  done
  trap - TERM INT HUP
}
