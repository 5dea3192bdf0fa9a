// The sprite library: 32-bit pictures registered by file name.
#pragma once
#include "platform/Display.h"

// Called by InitDisplay with the back buffer every sprite is drawn onto.
void InitSpriteLibrary(plat::Surface* backBuffer);
