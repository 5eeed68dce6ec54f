#!/usr/bin/env bash
# Runs a fixed sweep of qdr commands with one qdr binary and writes every output into a folder, so two
# binaries (before and after a refactor, gcc and clang) can be compared with `diff -r`.
#   scripts/compare_reference.sh QDR OUTDIR [full|quick|ci]
# full: every template x size x difficulty x 2 seeds x both modes, 90 days saved at day 45, continued from the
#       save, plus the battle and map tools; quick: the same on STANDARD maps only; ci: a few short runs.
# campaign_id is random by design, so saves are written with it masked.
set -euo pipefail
QDR="$(realpath "$1")"
OUT="$2"
SCOPE="${3:-full}"
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
JOBS="${QDR_JOBS:-3}"
FIX="$ROOT/tests/fixtures"
mkdir -p "$OUT"
cd "$OUT"

mask() { sed -E 's/"campaign_id": ?"[^"]*"/"campaign_id":"MASKED"/g' "$1" > "$1.m" && mv "$1.m" "$1"; }

# One campaign: continuous run with a day-45 save, then the run continued from that save, whose days must equal
# the tail of the continuous run.
campaign() {
  local tmpl=$1 size=$2 diff=$3 seed=$4 mode=$5 days=$6 save_at=$7
  local players=$(( seed % 2 == 0 ? 4 : 3 ))
  local name="auto_${tmpl}_${size}_${diff}_${seed}_${mode}"
  "$QDR" campaign auto --seed "$seed" --players "$players" --size "$size" --template "$tmpl" --difficulty "$diff" \
    --mode "$mode" --days "$days" --save-at "$save_at" "$name.save.json" > "$name.out" 2>&1 || echo "status=$?" >> "$name.out"
  if [ -f "$name.save.json" ]; then
    "$QDR" campaign auto --state "$name.save.json" --days $(( days - save_at )) > "$name.cont" 2>&1 || echo "status=$?" >> "$name.cont"
    mask "$name.save.json"
    # The continued run prints days after the save; the continuous run's lines for them must be the same.
    if awk -F'[= ]' -v d="$save_at" '!/^day=/ || $2 > d' "$name.out" | cmp -s - "$name.cont"; then
      echo same > "$name.tail"
    else
      echo differs > "$name.tail"
    fi
  fi
}
export -f campaign mask
export QDR

TEMPLATES=(STANDARD_RING RICH_CORE DUAL_CONTINENT OUTER_FRONTIER)
SIZES=(STANDARD LARGE EPIC)
DIFFS=(CASUAL NORMAL HARD SINGULARITY)
SEEDS=(7 20)
MODES=(CONQUEST BLACK_BOX)
DAYS=90; SAVE_AT=45
case "$SCOPE" in
  quick) SIZES=(STANDARD) ;;
  ci) TEMPLATES=(STANDARD_RING DUAL_CONTINENT); SIZES=(STANDARD); DIFFS=(HARD); SEEDS=(7); MODES=(CONQUEST)
      DAYS=20; SAVE_AT=10 ;;
  full) ;;
  *) echo "scope is full, quick or ci" >&2; exit 2 ;;
esac

for t in "${TEMPLATES[@]}"; do for s in "${SIZES[@]}"; do for d in "${DIFFS[@]}"; do for seed in "${SEEDS[@]}"; do
  for m in "${MODES[@]}"; do echo "$t $s $d $seed $m $DAYS $SAVE_AT"; done
done; done; done; done | xargs -P "$JOBS" -L 1 bash -c 'campaign "$@"' _

# Battles and maps.
BA="$FIX/battle_ai"
for seed in 1 11 42; do
  "$QDR" battle sim --seed "$seed" --a "$BA/side_fr.json" --b "$BA/side_sg.json" --data "$BA" --obstacles --terrain 5 \
    --log > "battle_sim_$seed.out" 2>&1 || true
  "$QDR" battle sim --seed "$seed" --a "$BA/side_sg.json" --b "$BA/side_fr.json" --data "$BA" --siege 2 \
    --log > "battle_siege_$seed.out" 2>&1 || true
done
for seed in 3 17; do
  for t in STANDARD_RING RICH_CORE DUAL_CONTINENT OUTER_FRONTIER; do
    "$QDR" map gen --seed "$seed" --template "$t" --size STANDARD --factions FRONTIER_SCALE,OPEN_DIFFUSION,EMBODIED_WORLD \
      --difficulty NORMAL --json "map_${t}_$seed.json" > "map_${t}_$seed.out" 2>&1 || true
  done
done
[ "$SCOPE" = ci ] && exit 0

"$QDR" battle replay "$FIX/battle/replay_setup.json" "$FIX/battle/replay_commands.json" --data "$FIX/battle" --dump \
  > battle_replay.out 2>&1 || true
"$QDR" battle replay "$FIX/battle/replay_siege_setup.json" "$FIX/battle/replay_siege_commands.json" --data "$FIX/battle" \
  --dump > battle_replay_siege.out 2>&1 || true
"$QDR" battle replay "$BA/replay_cast_setup.json" "$BA/replay_cast_commands.json" --data "$BA" --dump \
  > battle_replay_cast.out 2>&1 || true
seq 1 20 | xargs -P "$JOBS" -I{} sh -c '"$QDR" battle fuzz --seed {} --commands 400 > battle_fuzz_{}.out 2>&1 || true'
"$QDR" battle balance > battle_balance.out 2>&1 || true
"$QDR" map sweep > map_sweep.out 2>&1 || true

# Older campaigns: normalised, and played on.
CF="$FIX/campaign"
for f in "$CF/legacy_campaign.json" "$FIX/saves/campaign_small.json" "$FIX/saves/legacy_v1.json"; do
  b=$(basename "$f" .json)
  "$QDR" campaign normalize "$f" > "normalize_$b.out" 2>&1 || true
  mask "normalize_$b.out"
  "$QDR" campaign days --state "$f" --days 10 --data "$CF/data" --out "days_$b.json" > "days_$b.out" 2>&1 || true
  "$QDR" campaign days --state "$f" --days 10 --no-ai > "days_noai_$b.out" 2>&1 || true
  [ -f "days_$b.json" ] && mask "days_$b.json"
done
exit 0
