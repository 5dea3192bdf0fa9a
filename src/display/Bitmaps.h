// Bitmap resources: the backgrounds, boxes, countdown bar and fonts, each
// decoded once from its BMP or PCX file into an off-screen surface in the
// display's format, with the colour key set on it.
#pragma once
#include <cstdint>

#include "display/Display.h"

struct BitmapResource {
  int32_t id;        // 1 to 18; 0 ends the table
  const char* path;  // relative to the working folder, with backslashes
  int32_t fileType;  // 1 = BMP, 2 = PCX
  plat::Surface* surface;  // none until loaded
};
extern BitmapResource BitmapResourceTable[];

// Fills the record from the file's header alone; the pixels load when it is first drawn.
void ReadBitmapHeader(BitmapRecord& record, int32_t id, uint16_t frames);
// Makes sure the resource's surface exists, then fills the record.
void LoadBitmap(BitmapRecord& record, int32_t id, int16_t frames);
void ReleaseBitmaps();
