#!/bin/sh
# Starts a field program under mpirun as a master starts a field: the master's
# switches come first and are handed to the program.
# Arguments: -e ENV -k KEY [-ext EXT] RANKS PROGRAM [specification file and the rest]
# RANKS may also be a list "1:2" of rank counts for PROGRAM and for the program
# named by the environment variable SECOND_PROGRAM (ranks of another build).
switches=""
while [ "${1#-}" != "$1" ]; do switches="$switches $1 $2"; shift 2; done
ranks=$1
program=$2
shift 2
# CI runs as root; Open MPI refuses that unless told.
export OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1
case $ranks in
  *:*)
    exec mpirun --oversubscribe -n "${ranks%%:*}" "$program" $switches "$@" \
      : -n "${ranks##*:}" "$SECOND_PROGRAM" $switches "$@" ;;
  *)
    exec mpirun --oversubscribe -n "$ranks" "$program" $switches "$@" ;;
esac
