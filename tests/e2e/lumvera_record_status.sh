#!/bin/sh
# Runs Lumvera with the switches a master gives it and records its exit status,
# which the master half of the link does not keep.
# Arguments: -e ENV -k KEY -ext EXT STATUS_FILE LUMVERA [specification file and the rest]
env_file=$2
key=$4
extension=$6
status_file=$7
program=$8
shift 8
"$program" -e "$env_file" -k "$key" -ext "$extension" "$@"
echo $? > "$status_file"
