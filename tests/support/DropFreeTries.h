#pragma once
// A case that compares what a sound server played in real time. On a busy
// machine the server may still drop a cycle now and then, and what was
// captured breaks off there: each try judges what lies between the drops
// exactly and fails on any difference there, and only a try without drops
// judges the whole. A try that saw drops is made again, up to three tries;
// a case whose every try saw drops is reported as skipped with the counts,
// never as passed.

#include <functional>

// Runs `attempt` until a try sees no dropped cycle, fails, or three tries
// have been made. A try plays, sets `drops` to the cycles the server
// reported dropped while it played, and judges what it captured.
void TryWithoutDrops(const std::function<void(int& drops)>& attempt);
