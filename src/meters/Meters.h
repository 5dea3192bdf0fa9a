// The meter records file, "data\corvane.rec": the payout balance and forty
// counters kept between runs.
#pragma once
#include <cstdint>

constexpr int MeterCount = 40;

void LoadMeters();
void SaveMeters();
void IncrementMeter(int32_t index);
void AddToMeter(int32_t index, int32_t amount);
