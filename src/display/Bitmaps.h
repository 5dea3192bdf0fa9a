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
// Every failure (unknown id, missing or refused file) releases the display and
// leaves the record as it was; a file that cannot be read is named in the log.
void ReadBitmapHeader(BitmapRecord& record, int32_t id, uint16_t frames);
// Makes sure the resource's surface exists, then fills the record. Failures as
// for ReadBitmapHeader. Once the display is gone it loads nothing.
void LoadBitmap(BitmapRecord& record, int32_t id, int16_t frames);
// At the orderly end and on the start-up's failure exits.
void ReleaseBitmaps();

// The resource reader itself, for LoadBitmap and for the operator's assets tool
// (which shows a file exactly as the game sees it): decodes the BMP (file type
// 1) or PCX (2) file `path` into a new system-memory surface of `depth` bits
// (32, 24 or 16) in the display's pixel layouts, with that depth's colour key
// set on it. Null for a file the reader refuses; then `why`, when given, says
// why in a few words. Writes nothing to the log.
plat::Surface* DecodeBitmapFile(const char* path, int32_t fileType, int32_t depth, const char** why = nullptr);
