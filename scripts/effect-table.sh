#!/usr/bin/env bash
# Turns the effect benchmarks' CSV into the Markdown table of docs/performance.md:
#
#   build/bin/effect_benchmarks --benchmark_filter=BM_Effect --benchmark_format=csv \
#     | bash scripts/effect-table.sh
#
# One row per effect, load and team size: the real-time factor, the share of
# one core, and the worst 256-frame block against its period of 5.33 ms.
set -euo pipefail
awk -F, '
  function unquote(s) { gsub(/"/, "", s); return s }
  /^name,/ {
    for (i = 1; i <= NF; ++i) column[unquote($i)] = i
    print "| effect | load | threads | × real time | % of one core | worst block (ms) | worst block (% of period) |"
    print "|---|---|---|---|---|---|---|"
    next
  }
  /^"BM_Effect\// {
    split(unquote($1), part, "/")
    effect = part[2]; sub(/^effect:/, "", effect)
    load = part[3]; sub(/^load:/, "", load)
    threads = part[4]; sub(/^threads:/, "", threads)
    name = unquote($column["label"])
    worst = $column["worst_block_us"] / 1000.0
    printf "| %s %s | %s | %s | %.1f | %.1f | %.2f | %.0f |\n", effect, name, load, threads,
      $column["x_realtime_48k"], $column["core_percent"], worst, 100.0 * worst / (256000.0 / 48000.0)
  }
'
