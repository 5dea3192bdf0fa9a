// Stand-in until the sound effects land.
#include "media/Sound.h"

bool CreateSoundManager() { return true; }
