// Sound effects: the sound manager and the 44 one-shot effects.
#pragma once

// Makes the sound manager for the main window; false when there is no sound device.
bool CreateSoundManager();
