// Stand-in until the sprite library lands.
#include "sprites/SpriteLibrary.h"

void InitSpriteLibrary(plat::Surface*) {}
