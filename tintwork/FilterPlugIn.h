#ifndef TINTWORK_FILTER_PLUGIN_H
#define TINTWORK_FILTER_PLUGIN_H
/* Tintwork's filter plug-ins: a shared object named Caption_Export.dll in Tintwork's program folder exports
   a routine named Export of the type TFilterPlugInProc. Tintwork loads the object, calls the routine once
   with the picture being edited, and unloads it again; the routine changes the pixels in place and keeps
   nothing of the picture after it returns. */

#ifdef __cplusplus
extern "C" {
#endif

/* The picture being edited: Height rows of Width pixels, top row first, each row BytesPerLine bytes
   apart (a multiple of 4); pixel x of a row is the bytes 3x blue, 3x + 1 green, 3x + 2 red. Width and
   Height are 0 and Bits is null when no picture is loaded. */
typedef struct TintworkPicture {
    int Width;
    int Height;
    int BytesPerLine;
    unsigned char* Bits;
} TintworkPicture;

typedef void (*TFilterPlugInProc)(TintworkPicture* picture);

#ifdef __cplusplus
}
#endif

#endif
