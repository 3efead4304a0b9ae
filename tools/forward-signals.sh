# Sourced by the scripts that run their commands in the background so that a
# signal to them can reach the command (bash runs a trap only after a
# foreground command has ended, and takes a SIGINT that came meanwhile for
# the command's own). From the sourcing on, SIGTERM, SIGINT and SIGHUP are
# caught, whatever the script is doing: one that comes before a command's
# process is known is kept and passed on once it is, and one that came
# before a command starts ends the script without starting it. So a signal
# at any moment ends the script and its command.
#
#   . tools/forward-signals.sh
#   forward_run command args...   # the command's exit status in `rc`
#
# forward_run starts the command in the background with the signals and the
# standard input it would have in the foreground, waits for it to end,
# passing the signals on to the process whose id `forward_to CHILD` prints
# (CHILD itself once its signals are back at their defaults, unless the
# script says otherwise), and leaves its exit status in `rc`; without
# starting it, 128 + the signal's number where a signal came before.

# No command of another process here: a SIGINT while bash waits for one is
# taken as that process's, and would be lost.
forward_pending=  # a signal not passed on yet (TERM, INT or HUP)
forward_came=     # the number of the last signal that came
forward_child=    # the command's process, once started
forward_ready=    # set once the command's signals are at their defaults
signalled=        # the number of a signal that came during a wait
woken=            # the command's word that it is ready came during a wait
trap 'signalled=15; forward_came=15; forward_pending=TERM; forward_now' TERM
trap 'signalled=2; forward_came=2; forward_pending=INT; forward_now' INT
trap 'signalled=1; forward_came=1; forward_pending=HUP; forward_now' HUP
# A background command ignores SIGINT and SIGQUIT until it has put them
# back: a signal passed on before would be lost. It says when it has.
trap 'forward_ready=1; woken=1; forward_now' USR1

forward_to() { [ -z "$forward_ready" ] || echo "$1"; }

# Passes the pending signal on where its process is known.
forward_now() {
  [ -n "$forward_pending" ] && [ -n "$forward_child" ] || return 0
  local target
  target=$(forward_to "$forward_child" || true)
  [ -n "$target" ] || return 0
  kill -s "$forward_pending" "$target" 2>/dev/null || true
  forward_pending=
}

forward_run() {
  if [ -n "$forward_came" ]; then
    rc=$((128 + forward_came))
    return 0
  fi
  forward_ready=
  ( trap - INT QUIT USR1; kill -s USR1 $$; exec "$@" ) <&0 &
  wait_forwarding $!
}

# Waits for the process CHILD to end, passing the signals on; its exit
# status in `rc`.
wait_forwarding() {
  local child=$1 status first=1 last=0
  forward_child=$child
  while :; do
    forward_now
    [ -z "$signalled" ] || last=$signalled
    # A signal kept for a process not known yet: asked for again shortly.
    if [ -n "$forward_pending" ] && kill -0 "$child" 2>/dev/null; then
      sleep 0.05
      continue
    fi
    signalled= woken= status=0
    wait "$child" || status=$?
    # Waited for again after a trap cut a wait short: 127 once the child's
    # status came already.
    if [ -n "$first" ] || { [ "$status" -ne 127 ] && [ "$status" -ge 0 ] && [ "$status" -le 255 ]; }; then
      rc=$status
    fi
    first=
    # Cut short by a trap: wait again for the real status.
    if [ -n "$signalled$woken" ] && [ "$status" -gt 128 ]; then
      [ -z "$signalled" ] || last=$signalled
      continue
    fi
    # Bash's wait may come back while the child runs on: with no status (-1)
    # where the signal it passed on reached it too, with the signal's status
    # and no trap seen where a second signal came during the first's trap (a
    # Ctrl-C reaching this script and a wrapper of it at once). Wait on
    # while the child is there; with no status, take the signal's.
    if kill -0 "$child" 2>/dev/null; then
      sleep 0.1
      continue
    fi
    if [ "$status" -lt 0 ] || [ "$status" -gt 255 ]; then
      rc=$((128 + last))
    fi
    break
  done
  forward_child=
}
