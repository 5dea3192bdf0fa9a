// Stand-in until the meter records land.
#include "meters/Meters.h"

void LoadMeters() {}
void SaveMeters() {}
void IncrementMeter(int32_t) {}
void AddToMeter(int32_t, int32_t) {}
