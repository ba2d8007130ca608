#!/bin/sh
# Diclofenac and its main metabolites: MRM methods in positive and negative mode, an IDA method,
# and the OpenMS and Skyline transition lists (README.md beside this script says what and why).
#
#   VELMORA_HOME=$(mktemp -d) examples/diclofenac/run.sh
#
# It fills the data folder VELMORA_HOME (transformation table, settings, methods in
# diclofenac/), so it refuses a folder that already holds a transformation table.
set -eu
: "${VELMORA_HOME:?set VELMORA_HOME to a new folder}"
if [ -e "$VELMORA_HOME/OrvalisMRM Transformations.txt" ]; then
  echo "run.sh: $VELMORA_HOME already holds a transformation table; use a new folder" >&2
  exit 1
fi
export LC_ALL=C
out="$VELMORA_HOME/diclofenac"
mkdir -p "$out"

velmora method new "$out/mrm-starter.dam" --scan mrm --ce-limits 5,130
velmora method new "$out/ida-starter.dam" --scan ida

# Both preset lists; in use: 1 oxidation, 2 di-oxidation, 11 glucuronidation, 14 gluc - oxidation.
orvalis-mrm transformations add-preset phase1
orvalis-mrm transformations add-preset phase2
for row in 1 2 11 14; do orvalis-mrm transformations use "$row"; done
orvalis-mrm transformations list

positive="--internal --parent-formula C14H11Cl2NO2 --adduct [M+H]+ --fragment 250.0185:18 --fragment 214.0418:35
  --starter $out/mrm-starter.dam --dwell 20 --max 10 --conjugate-loss on --keep-molecules-together"

# shellcheck disable=SC2086  # the option lists split at blanks on purpose
orvalis-mrm generate --mrm $positive --name Diclofenac-MRM
orvalis-mrm generate --mrm --internal --parent-formula C14H11Cl2NO2 --adduct "[M-H]-" --fragment 250.0196:15 \
  --starter "$out/mrm-starter.dam" --name Diclofenac-MRM-neg --dwell 20 --max 100
orvalis-mrm generate --ida --internal --parent-formula C14H11Cl2NO2 --starter "$out/ida-starter.dam" \
  --name Diclofenac-IDA
# shellcheck disable=SC2086
orvalis-mrm transitions --mrm $positive --name Diclofenac-MRM --format openms >"$out/Diclofenac-openms.tsv"
# shellcheck disable=SC2086
orvalis-mrm transitions --mrm $positive --name Diclofenac-MRM --format skyline >"$out/Diclofenac-skyline.csv"
echo "wrote $out/Diclofenac-openms.tsv and $out/Diclofenac-skyline.csv"
